/*
 * Keeps the shared item list: adding appends, insertWidget puts a widget item at a clamped index,
 * and itemAt and takeAt answer null outside the list.
 */
#include "design/layout/ItemListLayout.h"

#include <QWidget>

#include <algorithm>

ItemListLayout::ItemListLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout()
{
    // Items still held are deleted with the layout.
    while (!m_items.isEmpty())
        delete m_items.takeFirst();
}

void ItemListLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

void ItemListLayout::insertWidget(int index, QWidget *widget)
{
    addChildWidget(widget);
    // An index past either end lands at the start or the end.
    m_items.insert(std::clamp(index, 0, int(m_items.size())), new QWidgetItem(widget));
    invalidate();
}

QLayoutItem *ItemListLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *ItemListLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}
