/*
 * Flows children into rows. measure and place walk the same sizes with the same break rule, one to
 * add up the space used and one to give each child its rectangle, so the height reported for a
 * width matches what setGeometry lays out.
 */
#include "design/layout/WrapLayout.h"

#include <QWidget>

#include <algorithm>

WrapLayout::WrapLayout(int spacing, QWidget *parent)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QSize WrapLayout::measure(const QList<QSize> &sizes, int spacing, std::optional<int> width)
{
    // 64-bit, so adding sizes to the unbounded width used by sizeHint cannot overflow.
    const qint64 available = width ? *width : std::numeric_limits<int>::max();
    qint64 x = 0, y = 0, rowHeight = 0, widest = 0;
    for (const QSize &size : sizes) {
        // x > 0 keeps the first child of a row there even when it alone is too wide. Example:
        // widths 40, 50 and 30, spacing 10, width 100: the first two end at exactly 100 and stay;
        // the 30 starts a second row.
        if (x > 0 && x + size.width() > available) {
            y += rowHeight + spacing;
            widest = qMax(widest, x - spacing);
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        rowHeight = qMax<qint64>(rowHeight, size.height());
    }
    if (sizes.isEmpty())
        return {0, 0};
    // x holds one spacing past the last child of the row.
    const qint64 used = qMax(widest, x - spacing);
    return {int(qMin(available, used)), int(y + rowHeight)};
}

QList<QRect> WrapLayout::place(const QList<QSize> &sizes, int spacing, const QRect &rect)
{
    QList<QRect> frames;
    int x = rect.left(), y = rect.top(), rowHeight = 0;
    // QRect's right() is one short of the edge.
    const int rightEdge = rect.left() + rect.width();
    for (const QSize &size : sizes) {
        // The same rule as measure, counted from the rect's left edge.
        if (x > rect.left() && x + size.width() > rightEdge) {
            x = rect.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        frames.append(QRect(QPoint(x, y), size));
        x += size.width() + spacing;
        rowHeight = qMax(rowHeight, size.height());
    }
    return frames;
}

void WrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int WrapLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *WrapLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations WrapLayout::expandingDirections() const
{
    return {};
}

bool WrapLayout::hasHeightForWidth() const
{
    return true;
}

int WrapLayout::heightForWidth(int width) const
{
    return measure(itemSizes(), m_gap, width).height();
}

QSize WrapLayout::sizeHint() const
{
    return measure(itemSizes(), m_gap, std::nullopt);
}

QSize WrapLayout::minimumSize() const
{
    int widest = 0;
    for (const QSize &size : itemSizes())
        widest = qMax(widest, size.width());
    return {qMin(widest, sizeHint().width()), 0};
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QRect> frames = place(itemSizes(), m_gap, rect);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(frames[i]);
}

QList<QSize> WrapLayout::itemSizes() const
{
    QList<QSize> sizes;
    for (auto *item : m_items)
        sizes.append(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}
