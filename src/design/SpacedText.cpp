/*
 * Draws plain text in runs that may be bold, wrapping it with extra space between lines. layOut is
 * the one place that builds QTextLayouts from the runs. It splits the text into paragraphs at line
 * breaks and gives the bold runs that overlap each paragraph a bold format. It then stacks the
 * lines with the set spacing between them. heightForWidth, lineCount, the size hints and
 * paintEvent all run it again at the width they need, so no laid-out state is kept between calls.
 * Any change to the text or font goes through textChanged, which refreshes the accessible name,
 * the geometry and the painting.
 */
#include "design/SpacedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

// Before it knows its width a wrapping text asks for about this much, as a word-wrapped label does.
constexpr qreal preferredWidth = 420;

} // namespace

// The text starts as a single plain run; the height-for-width policy is what lets a parent layout
// wrap it to its width.
SpacedText::SpacedText(const QString &text, const QFont &font, const QColor &color, qreal lineSpacing, QWidget *parent)
    : QWidget(parent)
    , m_runs{{text, false}}
    , m_color(color)
    , m_lineSpacing(lineSpacing)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

QString SpacedText::text() const
{
    QString text;
    for (const Run &run : m_runs)
        text += run.text;
    return text;
}

void SpacedText::setText(const QString &text)
{
    setRuns({{text, false}});
}

// An identical list of runs, compared by length, text and weight, returns early without a
// relayout.
void SpacedText::setRuns(std::vector<Run> runs)
{
    const bool same = std::equal(runs.begin(), runs.end(), m_runs.begin(), m_runs.end(),
                                 [](const Run &a, const Run &b) { return a.text == b.text && a.bold == b.bold; });
    if (same)
        return;
    m_runs = std::move(runs);
    textChanged();
}

void SpacedText::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

// Alignment only repaints, because paintEvent lays the text out afresh at the current width.
void SpacedText::setAlignment(Qt::Alignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    update();
}

void SpacedText::textChanged()
{
    setAccessibleName(text());
    updateGeometry();
    update();
}

// Builds one layout per paragraph and returns the total height and line count; the layouts are
// kept only when a list is passed.
SpacedText::Laidout SpacedText::layOut(qreal width, std::vector<std::unique_ptr<QTextLayout>> *layouts) const
{
    const QString whole = text();
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetricsF metrics(font());
    const qreal lineHeight = metrics.height();

    Laidout result;
    qreal y = 0;
    qsizetype paragraphStart = 0;
    // Each line break starts a paragraph of its own, as it would in a label.
    for (const QString &paragraph : whole.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font());
        QList<QTextLayout::FormatRange> formats;
        qsizetype runStart = 0;
        for (const Run &run : m_runs) {
            // Run and paragraph offsets are both positions in the whole text; for example, runs
            // "Hi " and bold "there\nyou" give the paragraph "Hi there" a bold range at 3 of
            // length 5, and the paragraph "you", starting at 9, a bold range at 0 of length 3.
            const qsizetype from = std::max(runStart, paragraphStart);
            const qsizetype to = std::min(runStart + run.text.size(), paragraphStart + paragraph.size());
            if (run.bold && to > from) {
                QTextLayout::FormatRange range;
                range.start = int(from - paragraphStart);
                range.length = int(to - from);
                range.format.setFont(boldFont);
                formats.append(range);
            }
            runStart += run.text.size();
        }
        layout->setFormats(formats);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(m_alignment);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            // Spacing goes only between lines, never after the last, so three lines of height 20
            // with spacing 6 measure 72.
            if (result.lines > 0)
                y += m_lineSpacing;
            line.setPosition(QPointF(0, y));
            // No line is shorter than the regular font's height, so an empty paragraph still takes
            // a line.
            y += std::max(line.height(), lineHeight);
            ++result.lines;
        }
        layout->endLayout();
        if (layouts)
            layouts->push_back(std::move(layout));
        // The + 1 skips the line break that split removed.
        paragraphStart += paragraph.size() + 1;
    }
    result.height = y;
    return result;
}

// At an unbounded width each paragraph lays out as a single line, so the result is the widest
// paragraph.
qreal SpacedText::naturalWidth() const
{
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    layOut(QWIDGETSIZE_MAX, &layouts);
    qreal widest = 0;
    for (const auto &layout : layouts)
        for (int i = 0; i < layout->lineCount(); ++i)
            widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
    return widest;
}

// The width is kept at least 1, and the height is rounded up so the last line is never cut.
int SpacedText::heightForWidth(int width) const
{
    return qCeil(layOut(std::max(width, 1), nullptr).height);
}

int SpacedText::lineCount() const
{
    return layOut(std::max(width(), 1), nullptr).lines;
}

QSize SpacedText::sizeHint() const
{
    // The text asks for its natural width but at most 420, for example 300 for a short line and
    // 420 for a long one.
    const int width = std::min(qCeil(naturalWidth()), int(preferredWidth));
    return {width, heightForWidth(width)};
}

QSize SpacedText::minimumSizeHint() const
{
    // One character per line is the narrowest it can wrap; the layout's width decides the rest.
    const int width = qCeil(QFontMetricsF(font()).height() * 2);
    return {width, qCeil(QFontMetricsF(font()).height())};
}

// The text is laid out again at the current width; the lines already carry their positions, so
// every layout is drawn at the origin.
void SpacedText::paintEvent(QPaintEvent *)
{
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    layOut(std::max(width(), 1), &layouts);
    QPainter painter(this);
    painter.setPen(m_color);
    for (const auto &layout : layouts)
        layout->draw(&painter, QPointF(0, 0));
}

void SpacedText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes every measurement, so it is handled like a change of text.
    if (event->type() == QEvent::FontChange)
        textChanged();
}
