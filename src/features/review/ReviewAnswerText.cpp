/*
 * Renders a card's answer as stacked read-only text views. ReviewAnswerText splits the markdown
 * into blocks once and builds one ReviewProseText per block. It wraps headings in a top-padded box
 * and quotes in a row beside a QuoteBar, and records each text view in m_texts in block order.
 * ReviewProseText fills its document from inline runs with one font, colour and line spacing. It
 * reports its height for a given width by laying out a clone, so layouts that honour
 * height-for-width give it exactly its text's height.
 */
#include "features/review/ReviewAnswerText.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/text/ReadOnlyText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// The bar beside a quote, as tall as the quote.
class QuoteBar : public QWidget
{
public:
    QuoteBar()
    {
        setFixedWidth(3);
        // Expanding vertically lets the bar stretch to the row height that the quote text beside
        // it sets.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Organic::sage400);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

} // namespace

ReviewProseText::ReviewProseText(const std::vector<Prose::InlineRun> &runs, const QFont &font, const QColor &color,
                                 qreal lineSpacing, QWidget *parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::NoFocus);
    ReadOnlyText::keepTypeInPage(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background: transparent;"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width makes the layout ask heightForWidth, because wrapped text's height depends
    // on the width it gets.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    QTextDocument *doc = document();
    doc->setDocumentMargin(0);
    doc->setDefaultFont(font);
    QTextCursor cursor(doc);
    QTextBlockFormat block;
    // LineDistanceHeight adds lineSpacing as extra space between lines instead of fixing a total
    // line height.
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    QTextCharFormat base;
    base.setFont(font);
    base.setForeground(color);
    Prose::insertInline(cursor, runs, base);
}

int ReviewProseText::heightForWidth(int width) const
{
    // Measured on a copy: laying the shown document out at another width would move its text.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    // A width of 0 or less is clamped to 1 so the clone still lays out. ceil rounds a fractional
    // height such as 40.2 up to 41, so the last line is not clipped.
    copy->setTextWidth(std::max(width, 1));
    return int(std::ceil(copy->size().height()));
}

QSize ReviewProseText::sizeHint() const
{
    // Widths under 200 are raised to 200 for the hint, so a view that is not yet laid out still
    // suggests a readable height.
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize ReviewProseText::minimumSizeHint() const
{
    // A zero minimum lets the layout shrink the view; its height is then governed by
    // heightForWidth.
    return {0, 0};
}

void ReviewProseText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // A new width can change the wrapped height, and updateGeometry makes the layout ask again.
    // The call is skipped when the height already fits, which avoids a needless relayout.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

ReviewAnswerText::ReviewAnswerText(const QString &markdown, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_blocks(ReviewMarkdown::blocks(markdown))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const ReviewMarkdown::Block &block : m_blocks)
        column->addWidget(blockView(block, size));
}

QWidget *ReviewAnswerText::blockView(const ReviewMarkdown::Block &block, qreal size)
{
    const auto runs = ReviewMarkdown::inlineRuns(block.text);
    switch (block.kind) {
    case ReviewMarkdown::Block::Kind::Heading: {
        auto *text = new ReviewProseText(runs, OrganicFont::body(size, QFont::Bold), Organic::text, 6);
        m_texts.push_back(text);
        auto *box = new QWidget;
        auto *layout = new QVBoxLayout(box);
        // The 4 at the top sets a heading apart from the block above it, on top of the column's
        // spacing of 10.
        layout->setContentsMargins(0, 4, 0, 0);
        layout->addWidget(text);
        return box;
    }
    case ReviewMarkdown::Block::Kind::Quote: {
        // Quotes are set 2 below the base size, for example 14.5 for a base of 16.5, in a grey
        // tone with 6 of line spacing.
        auto *text = new ReviewProseText(runs, OrganicFont::body(size - 2, QFont::Normal), Organic::neutral600, 6);
        m_texts.push_back(text);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(10);
        layout->addWidget(new QuoteBar);
        // Stretch 1 gives the text all the width left after the 3-wide bar and the 10 of spacing.
        layout->addWidget(text, 1);
        return row;
    }
    case ReviewMarkdown::Block::Kind::Paragraph:
        break;
    }
    // Paragraphs are returned bare with 8 of line spacing; the text view itself becomes the
    // column's widget.
    auto *text = new ReviewProseText(runs, OrganicFont::body(size, QFont::Normal), Organic::neutral800, 8);
    m_texts.push_back(text);
    return text;
}
