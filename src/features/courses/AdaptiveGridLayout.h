#pragma once

#include <QLayout>
#include <QList>

// A grid of equal columns as many as fit: each column at least `minimum` and at most `maximum`
// wide, `spacing` apart, filled row by row from the leading edge; each row is as high as its
// tallest item, the items aligned to the row's top.
class AdaptiveGridLayout : public QLayout
{
public:
    AdaptiveGridLayout(int minimum, int maximum, int spacing, QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    // The number of columns in a width.
    int columnsFor(int width) const;
    int columnWidth(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    int m_minimum;
    int m_maximum;
    int m_gap;
    QList<QLayoutItem *> m_items;
};
