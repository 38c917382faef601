/*
 * A grid layout that picks its column count from the width: as many columns at least m_minimum
 * wide as fit with their gaps, optionally capped, each as wide as its share allows up to
 * m_maximum. arrange both measures (apply false) and places items, so the heights reported match
 * the geometry set. Rows are as tall as their tallest item.
 */
#include "design/layout/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>

AdaptiveGridLayout::AdaptiveGridLayout(int minimum, int maximum, int spacing, QWidget *parent)
    : ItemListLayout(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_gap(spacing)
{}

void AdaptiveGridLayout::setMaximumColumns(int columns)
{
    m_maxColumns = columns;
    invalidate();
}

int AdaptiveGridLayout::columnsFor(int width) const
{
    // Width 700, minimum 200, gap 20: 720 / 220 = 3 columns; never fewer than 1.
    const int fit = std::max(1, (width + m_gap) / (m_minimum + m_gap));
    return m_maxColumns > 0 ? std::min(fit, m_maxColumns) : fit;
}

int AdaptiveGridLayout::columnWidth(int width) const
{
    const int columns = columnsFor(width);
    // Continuing: (700 - 40) / 3 = 220 per column, then capped at m_maximum, leaving any rest
    // unused on the right.
    return std::min(m_maximum, std::max(0, (width - m_gap * (columns - 1)) / columns));
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::sizeHint() const
{
    // The hint asks for two minimum columns and one gap.
    const int width = m_minimum * 2 + m_gap;
    return {width, heightForWidth(width)};
}

QSize AdaptiveGridLayout::minimumSize() const
{
    return {m_minimum, heightForWidth(m_minimum)};
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    const int columns = columnsFor(rect.width());
    const int column = columnWidth(rect.width());
    int y = rect.y();
    int rowHeight = 0;
    int placed = 0;
    for (QLayoutItem *item : items()) {
        // Empty items take no cell, so later items close up.
        if (item->isEmpty())
            continue;
        const int col = placed % columns;
        if (col == 0 && placed > 0) {
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        // Items without height-for-width get at least their minimum height.
        const int height = item->hasHeightForWidth()
                               ? item->heightForWidth(column)
                               : std::max(item->sizeHint().height(), item->minimumSize().height());
        if (apply)
            item->setGeometry(QRect(rect.x() + col * (column + m_gap), y, column, height));
        rowHeight = std::max(rowHeight, height);
        ++placed;
    }
    // No visible items give a height of 0.
    return placed == 0 ? 0 : y + rowHeight - rect.y();
}
