#include "features/lessons/LessonAssistantBubble.h"

#include "design/chat/BubbleShape.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "features/lessons/NotePill.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace {

constexpr int padX = 17;
constexpr int padY = 13;
constexpr qreal lineSpacing = 6;

const QString welcomeId = QStringLiteral("assistant-welcome");
const QString pillPrefix = QStringLiteral("＋ 加入科目笔记 · ");

// The filled outline behind the text, with its shadow in the room around it.
class BubbleFrame : public QWidget
{
public:
    BubbleFrame(bool mine, QWidget *parent) : QWidget(parent), m_mine(mine) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).marginsRemoved(QMarginsF(OrganicShadow::margins(Organic::shadowSm)));
        const QPainterPath outline = BubbleShape(m_mine).path(shape);
        OrganicShadow::paint(painter, outline, Organic::shadowSm);
        painter.fillPath(outline, m_mine ? Organic::accent : Organic::neutral100);
    }

private:
    bool m_mine;
};

void applyLineSpacing(QTextDocument *document)
{
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
}

} // namespace

LessonAssistantBubble::NoteControl LessonAssistantBubble::noteControlFor(const LessonAssistantMessage &message)
{
    if (message.role == LessonAssistantMessage::Role::User)
        return NoteControl::None;
    if (!message.citations.empty())
        return NoteControl::Pill;
    if (message.text.isEmpty() || message.id == welcomeId)
        return NoteControl::None;
    return NoteControl::Plain;
}

QString LessonAssistantBubble::sourceLabel(const std::vector<AssistantReply::Citation> &citations)
{
    const QString fallback = QStringLiteral("本节课件");
    if (citations.empty())
        return fallback;
    const AssistantReply::Citation &first = citations.front();
    const QString name = first.source.value_or(first.label.value_or(fallback));
    if (first.pages && !first.pages->isEmpty())
        return name + QStringLiteral(" p.") + *first.pages;
    return name;
}

LessonAssistantBubble::LessonAssistantBubble(const LessonAssistantMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_id(message.id)
    , m_mine(message.role == LessonAssistantMessage::Role::User)
    , m_column(new QWidget(this))
    , m_bubble(new BubbleFrame(m_mine, m_column))
    , m_textView(new QTextEdit(m_bubble))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_mine)
        row->addStretch(1);
    row->addWidget(m_column);
    if (!m_mine)
        row->addStretch(1);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_bubble, 0, m_mine ? Qt::AlignRight : Qt::AlignLeft);
    m_column->setMaximumWidth(maxWidth);

    const QMargins room = OrganicShadow::margins(Organic::shadowSm);
    auto *inside = new QVBoxLayout(m_bubble);
    inside->setContentsMargins(room.left() + padX, room.top() + padY, room.right() + padX, room.bottom() + padY);
    inside->addWidget(m_textView);

    // Service text is shown as it is: plain text, never markup, selectable with the mouse.
    m_textView->setReadOnly(true);
    m_textView->setAcceptRichText(false);
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setFont(OrganicFont::body(13.5, QFont::Normal));
    m_textView->document()->setDocumentMargin(0);
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, m_mine ? QColor(Qt::white) : Organic::neutral800);
    m_textView->setPalette(palette);
    m_textView->viewport()->setAutoFillBackground(false);

    setText(message.text);
    apply(message);
}

void LessonAssistantBubble::apply(const LessonAssistantMessage &message)
{
    if (message.text != m_text)
        setText(message.text);
    setNoteControl(noteControlFor(message), pillPrefix + sourceLabel(message.citations));
}

void LessonAssistantBubble::setText(const QString &text)
{
    m_text = text;
    m_textView->setPlainText(text);
    applyLineSpacing(m_textView->document());
    m_textView->setAccessibleName(text);

    // The bubble is as wide as its longest line, up to the column's width, and as high as its lines.
    // Measured on a document of its own: the editor lays its own out again at its widget's width
    // whenever it likes, so it is told the width to wrap at instead.
    const QMargins room = OrganicShadow::margins(Organic::shadowSm);
    const qreal widest = maxWidth - 2 * padX - room.left() - room.right();
    QTextDocument probe;
    probe.setDefaultFont(m_textView->font());
    probe.setDocumentMargin(0);
    probe.setPlainText(text);
    applyLineSpacing(&probe);
    probe.setTextWidth(widest);
    const qreal width = std::min(widest, std::ceil(probe.idealWidth()) + 1);
    probe.setTextWidth(width);
    const int height = int(std::ceil(probe.size().height()));
    m_textView->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_textView->setLineWrapColumnOrWidth(int(width));
    m_textView->setFixedSize(int(width), std::max(height, QFontMetrics(m_textView->font()).height()));
}

void LessonAssistantBubble::setNoteControl(NoteControl control, const QString &pillTitle)
{
    if (control == m_control && (control != NoteControl::Pill || pillTitle == m_pillTitle))
        return;
    m_control = control;
    m_pillTitle = pillTitle;
    delete m_noteButton;
    m_noteButton = nullptr;
    if (control == NoteControl::None)
        return;
    if (control == NoteControl::Pill) {
        m_noteButton = new NotePill(pillTitle, m_column);
    } else {
        auto *plain = new QPushButton(QStringLiteral("加入笔记"), m_column);
        plain->setFlat(true);
        plain->setCursor(Qt::PointingHandCursor);
        plain->setFont(OrganicFont::body(11.5, QFont::Bold));
        plain->setIcon(OrganicIcon::pixmap(QStringLiteral("plus"), 12, Organic::accent700, devicePixelRatioF()));
        plain->setIconSize(QSize(12, 12));
        plain->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                            " padding: 0 0 0 6px; text-align: left; }")
                                 .arg(Organic::accent700.name()));
        m_noteButton = plain;
    }
    connect(m_noteButton, &QAbstractButton::clicked, this, [this] { Q_EMIT noteRequested(m_text); });
    static_cast<QBoxLayout *>(m_column->layout())->addWidget(m_noteButton, 0, m_mine ? Qt::AlignRight : Qt::AlignLeft);
}
