/*
 * Shows a private clone of a rendered document as read-only, selectable text, sized to the full
 * height of that text at the widget's width. setRendered clones the document only when its HTML
 * differs from what is on show, and then fitHeight fixes the height from heightForWidth.
 * heightForWidth lays the document out at a trial width and then restores the old one. resizeEvent
 * refits on each width change, and selection changes reach the handler as plain text. paintEvent
 * draws the layout itself, so a selection is only a tint behind the text.
 */
#include "design/text/SelectableText.h"

#include "design/Organic.h"
#include "design/text/ReadOnlyText.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cmath>

SelectableText::SelectableText(const QTextDocument &rendered, SelectionHandler onSelectionChange, QWidget *parent)
    : QTextBrowser(parent)
    , m_onSelectionChange(std::move(onSelectionChange))
{
    // Read-only with selection and link flags: the student can select and click links but cannot
    // edit. setOpenLinks(false) stops the browser from navigating by itself, so anchorClicked is
    // the only way a link is followed.
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    // Both bars are off because fitHeight sizes the widget to its text, so a bar would only take
    // space from the layout.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    setContextMenuPolicy(Qt::NoContextMenu);
    ReadOnlyText::keepTypeInPage(this);
    // The page's ground shows through; a selection is tinted, its text keeps its own colour.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Highlight, Organic::accent200);
    colours.setColor(QPalette::Link, Organic::accent700);
    setPalette(colours);
    // A fixed vertical policy with height-for-width: layouts ask heightForWidth for the height,
    // and the widget neither stretches nor shrinks vertically.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    connect(this, &QTextEdit::selectionChanged, this, &SelectableText::reportSelection);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (isOpenable(url))
            QDesktopServices::openUrl(url);
    });
    // The first document goes through the same clone-and-fit path as every later one. m_shownHtml
    // is still null here, so the early return cannot skip it.
    setRendered(rendered);
}

void SelectableText::setRendered(const QTextDocument &rendered)
{
    const QString html = rendered.toHtml();
    // isNull tells "nothing shown yet" apart from any HTML already on show, so the first call
    // always clones. After that, equal HTML returns early, and the current clone, with its cursor
    // and selection, stays.
    if (!m_shownHtml.isNull() && html == m_shownHtml)
        return;
    m_shownHtml = html;
    // The clone has this widget as its parent, so the copy belongs here and the caller's document
    // is left untouched. Margin 0 makes the measured height the text's own height.
    QTextDocument *copy = rendered.clone(this);
    copy->setDocumentMargin(0);
    setDocument(copy);
    fitHeight();
}

QString SelectableText::selectedPlainText() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return QString();
    // Not selectedText(): that joins paragraphs with U+2029.
    return cursor.selection().toPlainText();
}

int SelectableText::heightForWidth(int width) const
{
    if (width <= 0)
        return 0;
    QTextDocument *doc = document();
    // This method is const but lays out the shared document at a trial width, so it saves the
    // current text width and puts it back. For example, width 300 with a textWidth of 320: the
    // document is laid out at 300, the height is read, and textWidth goes back to 320.
    const qreal before = doc->textWidth();
    doc->setTextWidth(width);
    // Rounded up, so a height of 41.2 becomes 42 and the last line is not clipped.
    const int height = int(std::ceil(doc->size().height()));
    if (before != width)
        doc->setTextWidth(before);
    return height;
}

QSize SelectableText::sizeHint() const
{
    // An unshown widget has width 0, so the hint measures the text at 400 wide.
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout narrow the widget freely. The minimum height is the
    // text's height at the current width.
    return {0, sizeHint().height()};
}

void SelectableText::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    // Only a width change alters the wrapped height. fitHeight's setFixedHeight causes a resize
    // with the same width, and this check keeps that resize from refitting again.
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}

void SelectableText::fitHeight()
{
    // A fixed height for the current width: the text never scrolls inside itself, and a new
    // width (or text) gives a new height.
    const int height = heightForWidth(width() > 0 ? width() : sizeHint().width());
    // minimumHeight is checked too: the height can already match while the minimum differs, and
    // setFixedHeight sets both.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
    // With the full height on show, a leftover scroll offset would shift the drawn text, because
    // paintEvent translates by the scroll bar values.
    verticalScrollBar()->setValue(0);
}

void SelectableText::reportSelection()
{
    // Runs on every selectionChanged. With no handler set, the change is dropped.
    if (m_onSelectionChange)
        m_onSelectionChange(selectedPlainText());
}

bool SelectableText::isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Only valid http and https URLs, in any letter case since the scheme is lowered first, reach
    // QDesktopServices. The anchorClicked lambda ignores every other scheme.
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

void SelectableText::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The painter works in document coordinates: it is shifted up by the scroll offset, and the
    // clip rect is moved down by the same amount.
    painter.translate(-scrolled);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.cursorPosition = -1; // read only: no caret
    context.clip = QRectF(event->rect().translated(scrolled));
    painter.setClipRect(context.clip);
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        // A background and no foreground: each run keeps its own colour.
        selection.format.setBackground(Organic::accent200);
        context.selections.append(selection);
    }
    document()->documentLayout()->draw(&painter, context);
}
