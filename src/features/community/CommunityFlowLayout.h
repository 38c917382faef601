#pragma once

#include "design/layout/ItemListLayout.h"

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

// Chips in rows: each at its own size, the next row once one would pass the right edge. A chip
// wider than the whole width starts a row of its own and overflows to the right; nothing is
// shrunk, stretched, centred or justified. `spacing` lies between chips and between rows.
class CommunityFlowLayout : public ItemListLayout
{
public:
    explicit CommunityFlowLayout(int spacing, QWidget *parent = nullptr);

    // The size the items ask for in `width`; with no width they stay in one row.
    static QSize measure(const QList<QSize> &sizes, int spacing, std::optional<int> width);
    static QList<QRect> place(const QList<QSize> &sizes, int spacing, const QRect &bounds);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> itemSizes() const;

    int m_gap;
};
