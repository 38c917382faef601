/*
 * A message row built from nested widgets: the row layout pushes a column to the speaker's side,
 * the column stacks added widgets around a BubbleFrame, and the frame holds a BubbleText inside
 * padding plus shadow room. BubbleText measures itself on throwaway QTextDocuments filled exactly
 * like its own, so its width is its longest line capped at m_widest and its height follows from
 * that width. fitHeight pins the text's height whenever content, font, cap or width changes.
 * ChatBubble's setters forward to BubbleText, and heightAt repeats the layouts' arithmetic so a
 * row's height is known before layout.
 */
#include "design/chat/ChatBubble.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicShadow.h"
#include "design/chat/BubbleShape.h"
#include "design/text/Prose.h"
#include "design/text/ReadOnlyText.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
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
// Extra distance added between lines through LineDistanceHeight.
constexpr qreal lineSpacing = 6;

// Applied after every fill, to the whole document, so the probes and the shown document wrap to
// the same heights.
void applyLineSpacing(QTextDocument *document)
{
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
}

// The frame, the padding, the width cap and heightAt all subtract this same room, so their numbers
// agree.
QMargins shadowRoom()
{
    return OrganicShadow::margins(Organic::shadowSm);
}

// The filled outline behind the text, with its shadow in the room around it.
class BubbleFrame : public QWidget
{
public:
    explicit BubbleFrame(bool mine)
        : m_mine(mine)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outline is inset by the shadow room, so the shadow is painted within the widget.
        const QRectF shape = QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
        const QPainterPath outline = BubbleShape(m_mine).path(shape);
        OrganicShadow::paint(painter, outline, Organic::shadowSm);
        painter.fillPath(outline, m_mine ? Organic::accent : Organic::neutral100);
    }

private:
    bool m_mine;
};

// Plain text that is as wide as its longest line, up to the width it is given, and as high as its
// lines at that width; the chat scrolls, never the text. Measured on documents of its own: the
// editor lays its own out again at its widget's width whenever it likes. Its type is the one the
// bubble was given, whatever font the widget gets later.
class BubbleText : public QTextEdit
{
public:
    BubbleText(bool mine, int widest)
        : m_widest(widest)
    {
        setReadOnly(true);
        setAcceptRichText(false);
        setUndoRedoEnabled(false);
        // Selectable with the mouse; without keyboard selection no caret blinks in a message.
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFrameShape(QFrame::NoFrame);
        // The widget is sized to its text by fitHeight, so nothing is left to scroll.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setContextMenuPolicy(Qt::NoContextMenu);
        ReadOnlyText::keepTypeInPage(this);
        // Set through setTextFont so m_type is recorded; the content is still empty here.
        setTextFont(OrganicFont::body(13.5));
        // No document margin: the bubble's padding alone separates text from edge, and fill does
        // the same for the probes.
        document()->setDocumentMargin(0);
        QPalette palette = this->palette();
        // A transparent base lets the frame's fill show through the text.
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, mine ? QColor(Qt::white) : Organic::neutral800);
        setPalette(palette);
        viewport()->setAutoFillBackground(false);
        // Fixed vertically: fitHeight sets the height, not the layout.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setContent(const QString &text, bool markup)
    {
        m_markup = markup;
        // Links respond to the mouse only in markup mode.
        setTextInteractionFlags(markup ? Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                       : Qt::TextSelectableByMouse);
        // fill reads m_markup, so the mode is set first; m_source must be set before fitHeight,
        // whose probes refill from it.
        fill(*document(), text);
        m_source = text;
        setAccessibleName(text);
        updateGeometry();
        fitHeight();
    }

    int naturalWidth() const
    {
        QTextDocument probe;
        prepare(probe, m_widest);
        // Leaves a pixel of slack over the rounded-up ideal width, so the longest line does not
        // wrap when laid out again; for an ideal width of 120.4 the text asks for 122, capped at
        // m_widest.
        return std::min(m_widest, int(std::ceil(probe.idealWidth())) + 1);
    }

    void setWidest(int widest)
    {
        m_widest = widest;
        updateGeometry();
        fitHeight();
    }

    void setTextFont(const QFont &font)
    {
        // The face is kept apart from the widget font, which may change later; fill uses m_type.
        m_type = font;
        setFont(font);
        // The default font and character formats carry the face, so the document is refilled from
        // the source.
        fill(*document(), m_source);
        updateGeometry();
        fitHeight();
    }

    int heightAt(int width) const
    {
        QTextDocument probe;
        prepare(probe, std::max(width, 1));
        // Never less than one line's height, so an empty message still gets a one-line bubble.
        return std::max(int(std::ceil(probe.size().height())), QFontMetrics(m_type).height());
    }

    QSize sizeHint() const override
    {
        const int width = naturalWidth();
        return {width, heightAt(width)};
    }

    // The minimum width is at most 48, so a layout can squeeze the text and let it wrap.
    QSize minimumSizeHint() const override { return {std::min(naturalWidth(), 48), heightAt(width())}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        // Only a width change alters wrapping; height changes, including those fitHeight makes,
        // need no refit.
        if (event->size().width() != event->oldSize().width())
            fitHeight();
    }

    // A click on a link (not the end of a selection) opens it, and only when it is a web address.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The anchor and the selection are read before the base handler processes the release.
        const QString anchor = m_markup ? anchorAt(event->position().toPoint()) : QString();
        const bool selected = textCursor().hasSelection();
        QTextEdit::mouseReleaseEvent(event);
        // Only a plain left click on a link opens it; a drag that ended in a selection does not.
        if (anchor.isEmpty() || selected || event->button() != Qt::LeftButton)
            return;
        const QUrl url(anchor);
        const QString scheme = url.scheme().toLower();
        // Any other scheme, or an invalid address, is ignored.
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            QDesktopServices::openUrl(url);
    }

private:
    // The text as shown: as written, or the inline markup's styles on the bubble's colour.
    void fill(QTextDocument &document, const QString &text) const
    {
        // The font and margin are reset on each fill, so a fresh probe document matches the shown
        // one.
        document.setDefaultFont(m_type);
        document.setDocumentMargin(0);
        if (!m_markup) {
            document.setPlainText(text);
        } else {
            // In markup mode the base format carries the palette's text colour, so styled runs
            // keep the bubble's colour, white in the student's own bubbles.
            document.clear();
            QTextCursor cursor(&document);
            QTextCharFormat base;
            base.setFont(m_type);
            base.setForeground(palette().color(QPalette::Text));
            Prose::insertInline(cursor, Prose::inlineRuns(text), base);
        }
        applyLineSpacing(&document);
    }

    void prepare(QTextDocument &probe, int width) const
    {
        fill(probe, m_source);
        // The width is set after filling, so the probe wraps at exactly this width.
        probe.setTextWidth(width);
    }

    void fitHeight()
    {
        // Before the first layout the width is 0, so the natural width stands in.
        const int height = heightAt(width() > 0 ? width() : naturalWidth());
        // setFixedHeight sets minimum and maximum; checking the minimum too fixes a height that
        // already matches but was never pinned.
        if (height != this->height() || minimumHeight() != height)
            setFixedHeight(height);
    }

    int m_widest;
    QString m_source;
    bool m_markup = false;
    QFont m_type;
};

} // namespace

ChatBubble::ChatBubble(bool mine, int maxWidth, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_mine(mine)
    , m_column(new QWidget)
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_bubble(new BubbleFrame(mine))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The column takes the row up to its limit; the rest lies on the other party's side.
    if (m_mine)
        row->addStretch(1);
    // Stretch 1000 against 1 gives the column nearly all free space until its maximum width stops
    // it; the stretch then takes the rest.
    row->addWidget(m_column, 1000);
    if (!m_mine)
        row->addStretch(1);
    m_column->setMaximumWidth(maxWidth);

    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(spacing);

    const QMargins room = shadowRoom();
    auto *inside = new QVBoxLayout(m_bubble);
    // Padding plus shadow room, so the text sits inside the drawn shape.
    inside->setContentsMargins(room.left() + padX, room.top() + padY, room.right() + padX, room.bottom() + padY);
    // The widest the text may be: with maxWidth 400, padX 17 and a room of 10 on each side, 400 -
    // 34 - 20 = 346.
    m_text = new BubbleText(mine, maxWidth - 2 * padX - room.left() - room.right());
    inside->addWidget(m_text);
    m_columnLayout->addWidget(m_bubble, 0, mine ? Qt::AlignRight : Qt::AlignLeft);
    // Empty content at first, so the text already has a one-line height.
    static_cast<BubbleText *>(m_text)->setContent(QString(), false);
}

void ChatBubble::setText(const QString &text)
{
    // Same text in the same mode is skipped; the same text in the other mode is refilled.
    if (text == m_textValue && !m_markup)
        return;
    m_textValue = text;
    m_markup = false;
    static_cast<BubbleText *>(m_text)->setContent(text, false);
}

void ChatBubble::setInlineMarkup(const QString &text)
{
    if (text == m_textValue && m_markup)
        return;
    m_textValue = text;
    m_markup = true;
    static_cast<BubbleText *>(m_text)->setContent(text, true);
}

void ChatBubble::setMaxWidth(int maxWidth)
{
    if (m_column->maximumWidth() == maxWidth)
        return;
    m_column->setMaximumWidth(maxWidth);
    const QMargins room = shadowRoom();
    static_cast<BubbleText *>(m_text)->setWidest(maxWidth - 2 * padX - room.left() - room.right());
}

void ChatBubble::setTextFont(const QFont &font)
{
    static_cast<BubbleText *>(m_text)->setTextFont(font);
}

int ChatBubble::heightAt(int width) const
{
    // The column never exceeds its maximum width, however wide the row.
    const int columnWidth = std::min(width, m_column->maximumWidth());
    const QMargins room = shadowRoom();
    const auto *text = static_cast<const BubbleText *>(m_text);
    const int textWidth =
        std::max(1, std::min(text->naturalWidth(), columnWidth - 2 * padX - room.left() - room.right()));
    int height = text->heightAt(textWidth) + 2 * padY + room.top() + room.bottom();
    for (int i = 0; i < m_columnLayout->count(); ++i) {
        QWidget *item = m_columnLayout->itemAt(i)->widget();
        // Only what was hidden on purpose takes no room; a widget not shown yet will be.
        if (!item || item == m_bubble || (item->isHidden() && item->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        // Each other widget adds the column spacing plus its height at the column's width.
        height += m_columnLayout->spacing() +
                  (item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height());
    }
    return height;
}

void ChatBubble::addAbove(QWidget *widget)
{
    // Inserting at the bubble's index puts the widget directly above it, after widgets added above
    // before.
    m_columnLayout->insertWidget(m_columnLayout->indexOf(m_bubble), widget, 0, m_mine ? Qt::AlignRight : Qt::AlignLeft);
}

void ChatBubble::addBelow(QWidget *widget)
{
    // Appended at the end, so it lands below the bubble after widgets added below before.
    m_columnLayout->addWidget(widget, 0, m_mine ? Qt::AlignRight : Qt::AlignLeft);
}
