#pragma once

#include "design/layout/ItemListLayout.h"

// A grid of equal columns as many as fit: each column at least `minimum` and at most `maximum`
// wide, `spacing` apart, filled row by row from the leading edge; each row is as high as its
// tallest item, the items aligned to the row's top.
class AdaptiveGridLayout : public ItemListLayout
{
public:
    AdaptiveGridLayout(int minimum, int maximum, int spacing, QWidget *parent = nullptr);

    // No more than `columns` columns, however wide the grid is: a grid of a set number of
    // columns sharing the width is one with a small minimum, no maximum and this cap.
    void setMaximumColumns(int columns);

    // The number of columns in a width.
    int columnsFor(int width) const;
    int columnWidth(int width) const;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    int m_minimum;
    int m_maximum;
    int m_gap;
    int m_maxColumns = 0; // 0: as many as fit
};
