/*
 * Sets children side by side in columns sized by fractions. columnWidths turns a width into one
 * width per child; heightForWidth and sizeHint ask each child for its height at its column's width
 * and keep the largest; setGeometry places the children left to right at those widths and heights.
 */
#include "design/layout/FractionalColumns.h"

#include <algorithm>
#include <cmath>

FractionalColumns::FractionalColumns(std::vector<double> fractions, int spacing, QWidget *parent)
    : ItemListLayout(parent)
    , m_fractions(std::move(fractions))
    , m_spacing(spacing)
{}

std::vector<int> FractionalColumns::columnWidths(int total, int count) const
{
    std::vector<int> widths;
    if (count < 1)
        return widths;
    std::vector<double> fractions;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        // Fractions past the list's end count 1, so a short list still covers every child.
        fractions.push_back(std::size_t(i) < m_fractions.size() ? m_fractions[std::size_t(i)] : 1.0);
        sum += fractions.back();
    }
    // Keeps the division finite when the fractions add up to zero.
    const double divisor = std::max(sum, 0.001);
    const double shared = std::max(0.0, double(total) - double(m_spacing) * (count - 1));
    for (double fraction : fractions)
        widths.push_back(int(std::floor(shared * fraction / divisor)));
    return widths;
}

int FractionalColumns::heightAt(QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

int FractionalColumns::columnsHeight(int width) const
{
    const std::vector<int> widths = columnWidths(width, count());
    int height = 0;
    for (int i = 0; i < count(); ++i)
        height = std::max(height, heightAt(items()[i], widths[std::size_t(i)]));
    return height;
}

int FractionalColumns::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return columnsHeight(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize FractionalColumns::sizeHint() const
{
    // With no width given: the children's natural widths and the gaps between them.
    int width = 0;
    for (QLayoutItem *item : items())
        width += item->sizeHint().width();
    width += m_spacing * std::max(0, count() - 1);
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), columnsHeight(width) + margins.top() + margins.bottom()};
}

QSize FractionalColumns::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // No width of its own: the columns shrink with whatever width they are given.
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void FractionalColumns::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const std::vector<int> widths = columnWidths(area.width(), count());
    int x = area.left();
    for (int i = 0; i < count(); ++i) {
        const int width = widths[std::size_t(i)];
        // Each child gets its own height at its width, not the row's height, so shorter children
        // stay at the top.
        items()[i]->setGeometry(QRect(x, area.top(), width, heightAt(items()[i], width)));
        x += width + m_spacing;
    }
}
