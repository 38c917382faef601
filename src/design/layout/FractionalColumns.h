#pragma once

#include "design/layout/ItemListLayout.h"

#include <vector>

// Children side by side, each in a column whose width is its fraction of the width left after
// the gaps (a child without a fraction counts 1), rounded down to whole points. All children
// start at the top; the layout is as tall as its tallest child at its column's width.
class FractionalColumns : public ItemListLayout
{
public:
    FractionalColumns(std::vector<double> fractions, int spacing, QWidget *parent = nullptr);

    // The widths of `count` columns sharing `total` points.
    std::vector<int> columnWidths(int total, int count) const;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int columnsHeight(int width) const;
    static int heightAt(QLayoutItem *item, int width);

    std::vector<double> m_fractions;
    int m_spacing;
};
