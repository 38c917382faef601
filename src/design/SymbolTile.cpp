/*
 * Builds a fixed-size square SurfaceWidget with a symbol label centred in a margin-free layout.
 */
#include "design/SymbolTile.h"

#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"

#include <QVBoxLayout>

SurfaceWidget *symbolTile(const QString &symbol, qreal symbolSize, const QColor &tint, const QColor &fill, qreal radius,
                          int side)
{
    auto *tile = new SurfaceWidget(fill, radius);
    tile->setFixedSize(side, side);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(symbolLabel(symbol, symbolSize, tint), 0, Qt::AlignCenter);
    return tile;
}
