#include "features/agent/CourseAgentMessageBubble.h"

#include "design/chat/BubbleShape.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicShadow.h"
#include "design/PlainLabel.h"
#include "design/SymbolTile.h"
#include "design/SurfaceWidget.h"
#include "support/OrvaneDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int padX = 17;
constexpr int padY = 13;
constexpr qreal lineSpacing = 6;

void applyLineSpacing(QTextDocument *document)
{
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
}

QMargins shadowRoom()
{
    return OrganicShadow::margins(Organic::shadowSm);
}

// The filled outline behind the text, with its shadow in the room around it.
class BubbleFrame : public QWidget
{
public:
    explicit BubbleFrame(bool mine) : m_mine(mine) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
        const QPainterPath outline = BubbleShape(m_mine).path(shape);
        OrganicShadow::paint(painter, outline, Organic::shadowSm);
        painter.fillPath(outline, m_mine ? Organic::accent : Organic::neutral100);
    }

private:
    bool m_mine;
};

// Plain text that is as wide as its longest line, up to the width it is given, and as high as its
// lines at that width; the page scrolls, never the text.
class BubbleText : public QTextEdit
{
public:
    BubbleText(bool mine, int widest) : m_widest(widest)
    {
        setReadOnly(true);
        setAcceptRichText(false);
        setUndoRedoEnabled(false);
        // Selectable with the mouse; without keyboard selection no caret blinks in a message.
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setContextMenuPolicy(Qt::NoContextMenu);
        setFont(OrganicFont::body(13.5));
        document()->setDocumentMargin(0);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, mine ? QColor(Qt::white) : Organic::neutral800);
        setPalette(palette);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setContent(const QString &text)
    {
        setPlainText(text);
        applyLineSpacing(document());
        setAccessibleName(text);
        updateGeometry();
        fitHeight();
    }

    int naturalWidth() const
    {
        QTextDocument probe;
        probe.setDefaultFont(font());
        probe.setDocumentMargin(0);
        probe.setPlainText(toPlainText());
        applyLineSpacing(&probe);
        probe.setTextWidth(m_widest);
        return std::min(m_widest, int(std::ceil(probe.idealWidth())) + 1);
    }

    int heightAt(int width) const
    {
        QTextDocument probe;
        probe.setDefaultFont(font());
        probe.setDocumentMargin(0);
        probe.setPlainText(toPlainText());
        applyLineSpacing(&probe);
        probe.setTextWidth(std::max(width, 1));
        return std::max(int(std::ceil(probe.size().height())), QFontMetrics(font()).height());
    }

    QSize sizeHint() const override
    {
        const int width = naturalWidth();
        return {width, heightAt(width)};
    }

    QSize minimumSizeHint() const override { return {std::min(naturalWidth(), 48), heightAt(width())}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        if (event->size().width() != event->oldSize().width())
            fitHeight();
    }

private:
    void fitHeight()
    {
        const int height = heightAt(width() > 0 ? width() : naturalWidth());
        if (height != this->height() || minimumHeight() != height)
            setFixedHeight(height);
    }

    int m_widest;
};

} // namespace

CourseAgentMessageBubble::CourseAgentMessageBubble(const AgentThreadMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_id(message.id)
    , m_mine(isStudents(message))
    , m_column(new QWidget)
{
    setObjectName(QStringLiteral("agentMessage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_mine)
        row->addStretch(1);
    row->addWidget(m_column, 1000);
    if (!m_mine)
        row->addStretch(1);
    m_column->setMaximumWidth(maxWidth);

    const Qt::Alignment side = m_mine ? Qt::AlignRight : Qt::AlignLeft;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    if (!m_mine) {
        m_agentLabel = new QWidget;
        auto *label = new QHBoxLayout(m_agentLabel);
        label->setContentsMargins(6, 0, 0, 0);
        label->setSpacing(6);
        label->addWidget(symbolTile(QStringLiteral("sparkles"), 9, Qt::white, Organic::accent2,
                                    OrganicSurface::capsule, 18),
                         0, Qt::AlignVCenter);
        label->addWidget(plainLabel(agentName, OrganicFont::body(11.5, QFont::Bold), Organic::neutral700), 0,
                         Qt::AlignVCenter);
        label->addStretch(1);
        column->addWidget(m_agentLabel);
    }

    const QMargins room = shadowRoom();
    auto *bubble = new BubbleFrame(m_mine);
    bubble->setObjectName(QStringLiteral("agentMessageBubble"));
    auto *inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(room.left() + padX, room.top() + padY, room.right() + padX, room.bottom() + padY);
    auto *text = new BubbleText(m_mine, maxWidth - 2 * padX - room.left() - room.right());
    text->setContent(message.content);
    m_text = text;
    inside->addWidget(m_text);
    column->addWidget(bubble, 0, side);

    m_time = plainLabel(QString(), OrganicFont::body(11), Organic::neutral500);
    m_time->setContentsMargins(6, 0, 6, 0);
    column->addWidget(m_time, 0, side);

    apply(message);
}

void CourseAgentMessageBubble::apply(const AgentThreadMessage &message)
{
    if (message.content != m_text->toPlainText())
        static_cast<BubbleText *>(m_text)->setContent(message.content);
    m_time->setText(OrvaneDate::dayAndTime(message.createdAt));
}
