/*
 * Lays out chips in wrapping rows. measure and place are pure functions over a list of sizes; the
 * layout overrides feed them the items' size hints and apply the frames place returns. measure
 * ignores the top-left offset, while place works inside a given rectangle; both wrap only after
 * the first chip of a row.
 */
#include "features/community/CommunityFlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <limits>

CommunityFlowLayout::CommunityFlowLayout(int spacing, QWidget *parent)
    : ItemListLayout(parent)
    , m_gap(spacing)
{}

QSize CommunityFlowLayout::measure(const QList<QSize> &sizes, int spacing, std::optional<int> width)
{
    // 64-bit sums keep a long row from overflowing; with no width the limit is the maximum, so
    // nothing wraps.
    const qint64 limit = width ? *width : std::numeric_limits<qint64>::max();
    qint64 x = 0, y = 0, rowHeight = 0, widest = 0;
    for (const QSize &size : sizes) {
        // The x > 0 test keeps a row's first chip on it, so a chip wider than the limit gets a row
        // alone. With limit 100, spacing 8 and widths 60 and 40: x is 68, 68 + 40 = 108 > 100, so
        // 40 wraps.
        if (x > 0 && x + size.width() > limit) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        rowHeight = std::max<qint64>(rowHeight, size.height());
        // x holds a trailing spacing after each chip, which is taken off here.
        widest = std::max(widest, x - spacing);
    }
    // With a width, the answer keeps that width and only the height is measured.
    return {int(width ? *width : widest), int(y + rowHeight)};
}

QList<QRect> CommunityFlowLayout::place(const QList<QSize> &sizes, int spacing, const QRect &bounds)
{
    QList<QRect> frames;
    // QRect's right() is one short of the edge.
    const int rightEdge = bounds.left() + bounds.width();
    int x = bounds.left(), y = bounds.top(), rowHeight = 0;
    for (const QSize &size : sizes) {
        // An exact fit does not break: with left 0, width 100, x 60 and a chip of 40, 100 > 100 is
        // false.
        if (x > bounds.left() && x + size.width() > rightEdge) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        frames.append(QRect(QPoint(x, y), size));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return frames;
}

QList<QSize> CommunityFlowLayout::itemSizes() const
{
    QList<QSize> sizes;
    for (QLayoutItem *item : items())
        sizes.append(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

int CommunityFlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The margins come off the width before measuring and go back onto the height after it.
    return measure(itemSizes(), m_gap, width - margins.left() - margins.right()).height() + margins.top() +
           margins.bottom();
}

QSize CommunityFlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return measure(itemSizes(), m_gap, std::nullopt) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize CommunityFlowLayout::minimumSize() const
{
    // Any width will do: what does not fit wraps, and a chip wider than all overflows.
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void CommunityFlowLayout::setGeometry(const QRect &rect)
{
    // The base call stores rect, which contentsRect then reads.
    QLayout::setGeometry(rect);
    const QList<QRect> frames = place(itemSizes(), m_gap, contentsRect());
    // frames are in the order of items(), one per item.
    for (qsizetype index = 0; index < frames.size(); ++index)
        items()[index]->setGeometry(frames[index]);
}
