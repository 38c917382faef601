#include "features/agent/CourseAgentComposer.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicShadow.h"
#include "design/OrganicSurface.h"
#include "design/PillTextEditor.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"
#include "features/agent/CourseAgentStore.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QFont chipFont()
{
    return OrganicFont::body(11.5, QFont::Bold);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Suggestion chip

CourseAgentSuggestionChip::CourseAgentSuggestionChip(const QString &title, const QString &prompt, QWidget *parent)
    : FocusRingButton(parent)
    , m_prompt(prompt)
{
    setText(title);
    setFont(chipFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CourseAgentSuggestionChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 24, int(std::ceil(metrics.height())) + 12};
}

void CourseAgentSuggestionChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.75);
    const QRectF shape(rect());
    OrganicSurface{Organic::sage200, Qt::transparent, 0, OrganicSurface::capsule, Organic::Shadow::none()}.paint(
        painter, shape);
    painter.setPen(Organic::sage700);
    painter.setFont(font());
    painter.drawText(shape, Qt::AlignCenter, text());
    paintFocusRing(painter, shape, OrganicSurface::capsule);
}

// ---------------------------------------------------------------------------------------------
// Composer

const std::vector<CourseAgentComposer::Suggestion> &CourseAgentComposer::suggestions()
{
    static const std::vector<Suggestion> all{
        {QStringLiteral("快速入门"), QStringLiteral("请用简短定义解释核心概念，覆盖全部知识点，避免重复铺陈。")},
        {QStringLiteral("考前复习"), QStringLiteral("请覆盖全部知识点，突出易错点和考试重点，并附简短自测。")},
        {QStringLiteral("理解机制"), QStringLiteral("请提炼关键机制，必要时用一个简短药学应用帮助理解。")},
    };
    return all;
}

bool CourseAgentComposer::visibleFor(const std::optional<AgentThread> &thread, bool running)
{
    if (!thread || thread->mode != u"guided" || running)
        return false;
    return !thread->latestJob || thread->latestJob->state != u"succeeded";
}

bool CourseAgentComposer::canSend(const QString &prompt, bool submitting)
{
    return !prompt.trimmed().isEmpty() && !submitting;
}

QString CourseAgentComposer::afterSend(const QString &prompt, const QString &sent)
{
    if (prompt.startsWith(sent))
        return prompt.mid(sent.size());
    return prompt;
}

CourseAgentComposer::CourseAgentComposer(CourseAgentStore &store, const QString &prompt, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("agentComposerRegion"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 12, 0, 18);
    stack->setSpacing(8);

    m_chipRow = new QWidget;
    m_chipRow->setObjectName(QStringLiteral("agentSuggestions"));
    auto *chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(7);
    for (const Suggestion &suggestion : suggestions()) {
        auto *chip = new CourseAgentSuggestionChip(suggestion.title, suggestion.prompt);
        // Fills the editor, replacing what was typed, and sends nothing.
        connect(chip, &QAbstractButton::clicked, this, [this, chip] { setPrompt(chip->prompt()); });
        chips->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.push_back(chip);
    }
    chips->addStretch(1);
    stack->addWidget(m_chipRow);

    // The pill keeps room for its shadow inside its own bounds, the button lies over its place
    // with its own room spread around it (below the editor, so the editor keeps its clicks): the
    // gaps between the rows are those between what shows, not between shadows.
    const QMargins pillRoom = OrganicShadow::margins(Organic::shadowSm);
    auto *input = new QHBoxLayout;
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(std::max(0, 9 - pillRoom.right()));
    m_editor = new PillTextEditor(placeholder, editorMinHeight, [this] { send(); });
    m_editor->setText(prompt);
    input->addWidget(m_editor, 1, Qt::AlignBottom);
    m_sendPlace = new QWidget;
    // The circle's bottom lines up with the pill's, above the room of the pill's shadow; the room
    // at the button's right stays inside the row, where the column would cut it off.
    const QMargins buttonRoom = OrganicShadow::margins(Organic::shadowMd);
    m_sendPlace->setFixedSize(sendSize + buttonRoom.right(), sendSize + pillRoom.bottom());
    m_sendPlace->installEventFilter(this);
    input->addWidget(m_sendPlace, 0, Qt::AlignBottom);
    m_send = new RoundIconButton(QStringLiteral("arrow.up"), Organic::text, Qt::white, sendSize, Organic::shadowMd,
                                 QStringLiteral("发送并开始生成（Enter）"), this);
    m_send->setDisabledOpacity(disabledSendOpacity);
    connect(m_send, &QAbstractButton::clicked, this, &CourseAgentComposer::send);
    stack->addLayout(input);
    m_send->stackUnder(m_editor);

    stack->addWidget(plainLabel(hint, OrganicFont::body(11), Organic::neutral500));

    m_editor->setGrowth(editorMaxHeight);
    connect(m_editor, &PillTextEditor::textChanged, this, [this](const QString &text) {
        render();
        Q_EMIT promptChanged(text);
    });
    render();
}

QString CourseAgentComposer::prompt() const
{
    return m_editor->text();
}

void CourseAgentComposer::setPrompt(const QString &prompt)
{
    m_editor->setText(prompt);
}

void CourseAgentComposer::render()
{
    const std::optional<AgentThread> &thread = m_store.thread();
    // Exactly empty: a prompt of spaces already hides them.
    m_chipRow->setVisible(thread && !thread->latestJob && prompt().isEmpty());
    const bool submitting = m_store.isSubmitting();
    m_send->setSymbol(submitting ? QStringLiteral("hourglass") : QStringLiteral("arrow.up"));
    m_send->setEnabled(canSend(prompt(), submitting));
}

void CourseAgentComposer::send()
{
    // Return comes here whether or not there is anything to send; the editor has consumed it.
    if (!canSend(prompt(), m_store.isSubmitting()))
        return;
    sendPrompt(QPointer<CourseAgentComposer>(this), &m_store, prompt());
}

QCoro::Task<void> CourseAgentComposer::sendPrompt(QPointer<CourseAgentComposer> composer, CourseAgentStore *store,
                                                  QString text)
{
    // The store trims the text; what is taken out of the editor afterwards is the text as it
    // stood. A store that goes meanwhile ends this with OwnerGone, before anything below runs.
    const bool accepted = co_await store->send(text);
    if (!accepted || !composer)
        co_return;
    composer->removeSent(text);
}

void CourseAgentComposer::removeSent(const QString &sent)
{
    const QString current = prompt();
    if (afterSend(current, sent) == current)
        return;
    // An edit of the document rather than a new text: the cursor stays where the student is
    // typing, and the removal can be undone.
    QTextCursor cursor(m_editor->editor()->document());
    cursor.setPosition(0);
    cursor.setPosition(int(sent.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

bool CourseAgentComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sendPlace && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const QMargins room = OrganicShadow::margins(Organic::shadowMd);
        m_send->move(m_sendPlace->pos() - QPoint(room.left(), room.top()));
    }
    return QWidget::eventFilter(watched, event);
}
