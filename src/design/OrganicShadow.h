#pragma once

#include "design/Organic.h"

#include <QMargins>
#include <QRectF>

class QPainter;
class QPainterPath;
class QPixmap;

// Draws an Organic::Shadow under a rounded shape. A widget cannot paint outside its own rectangle,
// so a control that casts a shadow keeps `margins()` of room around its shape and paints the
// shadow there; layouts place the shape inside that room.
namespace OrganicShadow {

// Whether drawing `shadow` would change any pixel.
bool isVisible(const Organic::Shadow &shadow);

// The room a shadow needs around its shape: twice the blur on every side, shifted by the drop.
// Zero for a shadow that draws nothing.
QMargins margins(const Organic::Shadow &shadow);

// The union of the room two shadows need, for a widget that switches between them.
QMargins unite(const QMargins &a, const QMargins &b);

// Paints the shadow of a rounded rectangle `shape` (corner radius `cornerRadius`) under it:
// a Gaussian blur whose standard deviation is `shadow.radius`, moved down by `shadow.y`, never
// sideways.
void paint(QPainter &painter, const QRectF &shape, qreal cornerRadius, const Organic::Shadow &shadow);
// The same under any outline (a chat bubble's corners differ from one another).
void paint(QPainter &painter, const QPainterPath &shape, const Organic::Shadow &shadow);

// The picture the first paint() draws from, at `dpr` device pixels per point: kept in the shared
// picture cache, with the shadow's corners and one line of each straight edge, which painting
// stretches along the edges. However large the rectangle, the picture is no larger than that.
QPixmap picture(const QSizeF &size, qreal cornerRadius, const Organic::Shadow &shadow, qreal dpr);

} // namespace OrganicShadow
