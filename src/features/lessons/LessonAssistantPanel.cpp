#include "features/lessons/LessonAssistantPanel.h"

#include "app/KeptDrafts.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/OrganicShadow.h"
#include "design/PillTextEditor.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "design/chat/TypingDots.h"
#include "features/lessons/LessonAPI.h"
#include "features/lessons/LessonAssistantBubble.h"
#include "features/lessons/LessonAssistantStore.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

const QString typingId = QStringLiteral("typing");
constexpr int scrollMs = 180;

QWidget *divider()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    fillBackground(line, Organic::mix(Organic::neutral100, Organic::text, Organic::divider.alphaF()));
    return line;
}

// The question typed for each course: the panel goes with its overlay or its column, and the
// next panel of the same course finds the question where the student left it.
KeptDrafts &questions()
{
    static KeptDrafts kept;
    return kept;
}

QString trimmed(const QString &text)
{
    // White space and line breaks at both ends, as the draft is sent.
    return text.trimmed();
}

} // namespace

LessonAssistantPanel::LessonAssistantPanel(Toasts &toasts, QString lessonId, std::optional<QString> courseId,
                                           std::optional<QString> courseName, std::function<void()> onClose,
                                           bool reduceMotion, QWidget *parent)
    : QWidget(parent)
    , m_toasts(toasts)
    , m_lessonId(std::move(lessonId))
    , m_courseId(std::move(courseId))
    , m_courseName(std::move(courseName))
    , m_onClose(std::move(onClose))
    , m_reduceMotion(reduceMotion)
    , m_store(new LessonAssistantStore(this))
{
    fillBackground(this, Organic::neutral100);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildHeader(bool(m_onClose)));
    stack->addWidget(divider());

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_transcript = new QWidget;
    fillBackground(m_transcript, Organic::neutral100);
    m_entries = new QVBoxLayout(m_transcript);
    m_entries->setContentsMargins(18, 18, 18, 18);
    m_entries->setSpacing(12);
    m_entries->addStretch(1);
    m_scroll->setWidget(m_transcript);
    stack->addWidget(m_scroll, 1);

    stack->addWidget(divider());
    stack->addWidget(buildComposer());
    if (m_courseId)
        m_composer->setText(questions().text(*m_courseId));

    connect(m_store, &LessonAssistantStore::messagesReset, this, [this] {
        rebuildTranscript();
        watchTranscript();
    });
    connect(m_store, &LessonAssistantStore::messageAdded, this, [this](int index) {
        addBubble(index);
        watchTranscript();
    });
    connect(m_store, &LessonAssistantStore::messageChanged, this, [this](int index) {
        changeBubble(index);
        watchTranscript();
    });
    connect(m_store, &LessonAssistantStore::thinkingChanged, this, &LessonAssistantPanel::showThinking);

    rebuildTranscript();
    m_seenCount = int(m_store->messages().size());
    m_seenLastText = m_store->messages().back().text;
    updateSendState();
    restoreHistory();
}

LessonAssistantPanel::~LessonAssistantPanel()
{
    // The answer still arriving ends here, with the store: nothing resumes into either.
    m_store->disconnect(this);
    delete m_store;
    m_store = nullptr;
}

void LessonAssistantPanel::setContext(QString lessonId, std::optional<QString> courseId,
                                      std::optional<QString> courseName)
{
    m_lessonId = std::move(lessonId);
    m_courseName = std::move(courseName);
    if (courseId == m_courseId)
        return;
    const bool hadCourse = m_courseId.has_value();
    m_courseId = std::move(courseId);
    // A question typed before the lesson named its course is about this course; one typed for
    // another course stays kept there.
    if (m_courseId && (hadCourse || m_composer->text().isEmpty()))
        m_composer->setText(questions().text(*m_courseId));
    else if (m_courseId)
        questions().setText(*m_courseId, m_composer->text());
    updateSendState();
    restoreHistory();
}

void LessonAssistantPanel::restoreHistory()
{
    // A newer fetch replaces the one still running; without a course there is nothing to fetch.
    if (m_courseId)
        m_store->restoreHistory(*m_courseId);
}

QWidget *LessonAssistantPanel::buildHeader(bool closable)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(11);
    // The assistant's badge: a sage circle with the sparkles.
    row->addWidget(symbolTile(QStringLiteral("sparkles"), 17, Qt::white, Organic::accent2, OrganicSurface::capsule, 38),
                   0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(plainLabel(QStringLiteral("Orvane Intelligence"), OrganicFont::heading(18), Organic::text));
    titles->addWidget(plainLabel(QStringLiteral("读得到这一节课件 · 会引用来源"),
                                 OrganicFont::body(11.5, QFont::Normal), Organic::neutral600));
    row->addLayout(titles);
    row->addStretch(1);
    if (closable) {
        m_close = new RoundIconButton(QStringLiteral("xmark"), Organic::bg, Organic::neutral700, 32,
                                      Organic::Shadow::none(), QStringLiteral("收起助教"));
        connect(m_close, &QAbstractButton::clicked, this, [this] {
            if (m_onClose)
                m_onClose();
        });
        row->addWidget(m_close, 0, Qt::AlignVCenter);
    }
    return header;
}

QWidget *LessonAssistantPanel::buildComposer()
{
    auto *composer = new QWidget;
    fillBackground(composer, Organic::neutral100);
    auto *row = new QHBoxLayout(composer);
    // The pill and the button keep room for their shadows inside their own bounds; that room
    // stands in for the row's margins and the gap between them, so the pill gets the width.
    const QMargins pillRoom = OrganicShadow::margins(Organic::shadowSm);
    const QMargins buttonRoom = OrganicShadow::margins(Organic::shadowMd);
    row->setContentsMargins(std::max(0, 16 - pillRoom.left()), 14, std::max(0, 16 - buttonRoom.right()), 18);
    row->setSpacing(std::max(0, 9 - pillRoom.right() - buttonRoom.left()));
    m_composer =
        new PillTextEditor(QStringLiteral("问一句，比如「β2 激动剂怎么考」"), composerMinHeight, [this] { ask(); });
    row->addWidget(m_composer, 1, Qt::AlignBottom);
    m_send = new RoundIconButton(QStringLiteral("paperplane.fill"), Organic::accent2, Qt::white, 44, Organic::shadowMd,
                                 QStringLiteral("发送（Enter）"));
    m_send->setDisabledOpacity(0.5);
    connect(m_send, &QAbstractButton::clicked, this, &LessonAssistantPanel::ask);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    m_composer->setGrowth(composerMaxHeight);
    connect(m_composer, &PillTextEditor::textChanged, this, [this] {
        if (m_courseId)
            questions().setText(*m_courseId, m_composer->text());
        updateSendState();
    });
    return composer;
}

QList<LessonAssistantBubble *> LessonAssistantPanel::bubbles() const
{
    QList<LessonAssistantBubble *> out;
    for (int i = 0; i < m_entries->count(); ++i) {
        if (auto *bubble = qobject_cast<LessonAssistantBubble *>(m_entries->itemAt(i)->widget()))
            out << bubble;
    }
    return out;
}

bool LessonAssistantPanel::canSend() const
{
    return m_courseId && !trimmed(m_composer->text()).isEmpty() && !m_store->isThinking();
}

void LessonAssistantPanel::ask()
{
    const QString question = trimmed(m_composer->text());
    if (!m_courseId || question.isEmpty() || m_store->isThinking())
        return;
    m_composer->setText(QString());
    m_store->ask(question, m_lessonId, *m_courseId, m_reduceMotion);
}

void LessonAssistantPanel::updateSendState()
{
    m_send->setEnabled(canSend());
}

void LessonAssistantPanel::rebuildTranscript()
{
    for (LessonAssistantBubble *bubble : bubbles())
        delete bubble;
    for (int i = 0; i < int(m_store->messages().size()); ++i)
        addBubble(i);
}

void LessonAssistantPanel::addBubble(int index)
{
    auto *bubble = new LessonAssistantBubble(m_store->messages()[std::size_t(index)]);
    connect(bubble, &LessonAssistantBubble::noteRequested, this, &LessonAssistantPanel::appendToNotebook);
    // Bubbles come before the dots and the closing stretch.
    const int at = int(bubbles().size());
    m_entries->insertWidget(at, bubble);
}

void LessonAssistantPanel::changeBubble(int index)
{
    const QList<LessonAssistantBubble *> shown = bubbles();
    if (index < 0 || index >= shown.size())
        return;
    shown[index]->apply(m_store->messages()[std::size_t(index)]);
}

void LessonAssistantPanel::watchTranscript()
{
    // A new entry, or more text in the last one (a growing answer), moves to the end; new
    // citations alone move nothing.
    const std::vector<LessonAssistantMessage> &messages = m_store->messages();
    if (messages.empty())
        return;
    const int count = int(messages.size());
    if (count == m_seenCount && messages.back().text == m_seenLastText)
        return;
    m_seenCount = count;
    m_seenLastText = messages.back().text;
    follow(messages.back().id);
}

void LessonAssistantPanel::showThinking(bool thinking)
{
    updateSendState();
    if (!thinking) {
        delete m_dots;
        m_dots = nullptr;
        return;
    }
    if (!m_dots) {
        m_dots = new TypingDots(m_reduceMotion, Organic::bg);
        m_dots->setObjectName(typingId);
        m_entries->insertWidget(int(bubbles().size()), m_dots, 0, Qt::AlignLeft);
    }
    follow(typingId);
}

void LessonAssistantPanel::follow(const QString &id)
{
    Q_EMIT followed(id, !m_reduceMotion);
    // Layouts settle on the next turn of the event loop; the item's place is known only then.
    QTimer::singleShot(0, this, [this, id] {
        QWidget *item = nullptr;
        if (id == typingId) {
            item = m_dots;
        } else {
            for (LessonAssistantBubble *bubble : bubbles()) {
                if (bubble->id() == id)
                    item = bubble;
            }
        }
        if (item)
            scrollToBottomOf(item);
    });
}

void LessonAssistantPanel::scrollToBottomOf(QWidget *item)
{
    // The scroll range follows the transcript's new height only once the pending layout
    // requests have run.
    m_transcript->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int target =
        std::clamp(item->geometry().bottom() + 1 - m_scroll->viewport()->height(), bar->minimum(), bar->maximum());
    if (m_reduceMotion) {
        bar->setValue(target);
        return;
    }
    if (!m_scrolling) {
        m_scrolling = new QVariantAnimation(this);
        m_scrolling->setDuration(scrollMs);
        m_scrolling->setEasingCurve(OrganicMotion::easeOut());
        connect(m_scrolling, &QVariantAnimation::valueChanged, bar,
                [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    }
    m_scrolling->stop();
    m_scrolling->setStartValue(bar->value());
    m_scrolling->setEndValue(target);
    m_scrolling->start();
}

void LessonAssistantPanel::appendToNotebook(const QString &text)
{
    Q_EMIT noteRequested(text);
    // Not tracked: its toast is the whole outcome, and each press sends again.
    LessonAPI::appendQuote(text, m_courseId, m_courseName, m_toasts);
}
