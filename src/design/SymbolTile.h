#pragma once

#include <QColor>
#include <QString>

class SurfaceWidget;

// A square of `side` points filled with `fill` at corner `radius` (a capsule makes a disc), with
// one symbol at its centre: the badges and tiles that open cards and headers.
SurfaceWidget *symbolTile(const QString &symbol, qreal symbolSize, const QColor &tint, const QColor &fill, qreal radius,
                          int side);
