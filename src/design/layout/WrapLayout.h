#pragma once

#include <QLayout>
#include <QList>

#include <optional>

// Rows of children at their ideal sizes, left to right, wrapping when the next child would not
// fit. A row that fits exactly does not break; a child wider than the space gets a row of its own.
class WrapLayout : public QLayout
{
    Q_OBJECT

public:
    explicit WrapLayout(int spacing, QWidget *parent = nullptr);
    ~WrapLayout() override;

    // The size the children ask for in `width` (unbounded when absent).
    static QSize measure(const QList<QSize> &sizes, int spacing, std::optional<int> width);
    // Where each child goes in `rect`.
    static QList<QRect> place(const QList<QSize> &sizes, int spacing, const QRect &rect);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> itemSizes() const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};
