/*
 * Lines the items of a horizontal box up on their first text baselines. Items are added
 * top-aligned, so the box places each at the row's top at its own height. firstBaseline and
 * itemBaseline then find where each widget kind, or a column's first visible text, draws its first
 * line, and setGeometry moves every item down until that line meets the lowest baseline in the
 * row. sizeHint, minimumSize and heightForWidth add the height this shifting pushes past the
 * tallest item, as worked out by extraHeight.
 */
#include "design/layout/BaselineRow.h"

#include "design/PillButton.h"
#include "design/Tag.h"
#include "design/text/ClampedText.h"

#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The baseline of one line of `font` centred in `box` (from `top` down `height`), as QPainter
// draws a vertically centred line.
qreal centredBaseline(const QFont &font, qreal top, qreal height)
{
    // Example: a box from top 4 with height 30 and a font 16 high with ascent 12: the line starts
    // 7 down, so the baseline is 4 + 7 + 12 = 23.
    const QFontMetricsF metrics(font);
    return top + (height - metrics.height()) / 2 + metrics.ascent();
}

} // namespace

BaselineRow::BaselineRow(QWidget *parent)
    : QHBoxLayout(parent)
{}

void BaselineRow::addText(QWidget *widget, int stretch)
{
    // Top alignment keeps the widget at its natural height instead of stretched to the row's, and
    // the shift in setGeometry counts from that top.
    addWidget(widget, stretch, Qt::AlignTop);
}

void BaselineRow::addColumn(QLayout *column, int stretch)
{
    // At the row's full height its texts would spread apart.
    column->setAlignment(Qt::AlignTop);
    addLayout(column, stretch);
}

std::optional<qreal> BaselineRow::firstBaseline(const QWidget *widget, int height)
{
    // A clamped text draws its first line at its top, so its baseline is just the ascent, whatever
    // its height.
    if (const auto *text = qobject_cast<const ClampedText *>(widget))
        return QFontMetricsF(text->font()).ascent();
    if (const auto *tag = qobject_cast<const Tag *>(widget)) {
        const QMargins pad = tag->padding();
        return centredBaseline(tag->textFont(), pad.top(), height - pad.top() - pad.bottom());
    }
    if (const auto *button = qobject_cast<const PillButton *>(widget)) {
        // The capsule keeps the same room above and below at any height.
        const QRectF capsule = button->capsuleRect();
        const QMargins pad = button->padding();
        // The space around the capsule; taken off the height, what is left is the capsule, and its
        // padding is then taken off for the text's box.
        const qreal room = button->height() - capsule.height();
        const qreal above = capsule.top();
        return centredBaseline(button->titleFont(), above + pad.top(), height - room - pad.top() - pad.bottom());
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const QMargins margins = label->contentsMargins();
        const int inner = label->margin();
        const qreal top = margins.top() + inner;
        const qreal box = height - margins.top() - margins.bottom() - 2 * inner;
        // A top-aligned label has its first line at the top of its contents; any other alignment
        // is taken as centred in the box left after the contents margins and the label's margin on
        // both sides.
        if (label->alignment() & Qt::AlignTop)
            return top + QFontMetricsF(label->font()).ascent();
        return centredBaseline(label->font(), top, box);
    }
    return std::nullopt;
}

int BaselineRow::itemHeight(QLayoutItem *item, bool laidOut)
{
    QWidget *widget = item->widget();
    // Once laid out, a widget's given height; before that, and always for nested layouts, its size
    // hint's height.
    return laidOut && widget ? widget->height() : item->sizeHint().height();
}

std::optional<qreal> BaselineRow::itemBaseline(QLayoutItem *item, bool laidOut)
{
    if (QWidget *widget = item->widget())
        return widget->isHidden() ? std::nullopt : firstBaseline(widget, itemHeight(item, laidOut));
    const QLayout *column = item->layout();
    if (!column)
        return std::nullopt;
    // Hidden items at the head of the column are passed over; the first visible one must be a
    // widget with a known text, or the column has no baseline.
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *first = column->itemAt(i);
        QWidget *widget = first->widget();
        if (widget && widget->isHidden())
            continue;
        if (!widget)
            return std::nullopt;
        const std::optional<qreal> baseline = firstBaseline(widget, itemHeight(first, laidOut));
        if (!baseline)
            return std::nullopt;
        // After layout the text's offset in the column is read from the positions; before, it is
        // taken to sit right below the column's top margin.
        const bool placed = laidOut && column->geometry().isValid();
        const int top = placed ? widget->y() - column->geometry().y() : column->contentsMargins().top();
        return top + *baseline;
    }
    return std::nullopt;
}

qreal BaselineRow::extraHeight(bool laidOut) const
{
    // Each item's baseline at its height; the row grows by the most any item goes down past
    // the tallest one's bottom.
    qreal lowest = 0;
    std::vector<std::pair<qreal, int>> items; // baseline, height
    int tallest = 0;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (item->widget() && item->widget()->isHidden())
            continue;
        const int h = itemHeight(item, laidOut);
        if (item->widget() || item->layout())
            tallest = std::max(tallest, h);
        if (const std::optional<qreal> baseline = itemBaseline(item, laidOut)) {
            items.emplace_back(*baseline, h);
            lowest = std::max(lowest, *baseline);
        }
    }
    // Example: a title with baseline 20 and height 26 beside a tag with baseline 10 and height 30:
    // lowest is 20, the tag goes down 10 and reaches 40, the tallest item is 30, so the row grows
    // by 10.
    qreal reach = 0;
    for (const auto &[baseline, h] : items)
        reach = std::max(reach, lowest - baseline + h);
    return std::max<qreal>(0, reach - tallest);
}

void BaselineRow::setGeometry(const QRect &rect)
{
    // Lays the items out at the top first, so the baselines read below are those at the heights
    // the items were given.
    QHBoxLayout::setGeometry(rect);
    qreal lowest = 0;
    for (int i = 0; i < count(); ++i) {
        if (const std::optional<qreal> baseline = itemBaseline(itemAt(i), true))
            lowest = std::max(lowest, *baseline);
    }
    const int top = rect.top() + contentsMargins().top();
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        const std::optional<qreal> baseline = itemBaseline(item, true);
        if (!baseline)
            continue;
        // Rounded to whole points; an item already on the line stays where the box put it.
        const int down = int(std::lround(lowest - *baseline));
        if (down == 0)
            continue;
        // Moved to the row's top plus its shift, not by the shift, since the box placed every item
        // at the top; a column moves as a whole.
        if (QWidget *widget = item->widget())
            widget->move(widget->x(), top + down);
        else
            item->setGeometry(item->geometry().translated(0, top + down - item->geometry().top()));
    }
}

QSize BaselineRow::sizeHint() const
{
    QSize size = QHBoxLayout::sizeHint();
    // Rounded up so a fractional shift never cuts off the lowest item.
    size.rheight() += int(std::ceil(extraHeight(false)));
    return size;
}

QSize BaselineRow::minimumSize() const
{
    QSize size = QHBoxLayout::minimumSize();
    size.rheight() += int(std::ceil(extraHeight(false)));
    return size;
}

int BaselineRow::heightForWidth(int width) const
{
    const int base = QHBoxLayout::heightForWidth(width);
    // A negative height means the box has no height for width, and it is passed on unchanged.
    if (base < 0)
        return base;
    // The items' heights as laid out now; the clamped texts keep their first line at the top.
    return base + int(std::ceil(extraHeight(true)));
}
