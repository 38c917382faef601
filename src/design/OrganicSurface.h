#pragma once

#include "design/Organic.h"

#include <QRectF>

class QPainter;
class QPainterPath;

// The layers most controls are drawn from, inside out: a rounded fill, a stroke over it clipped
// to the shape (so only its inner half shows), and a shadow under the clipped outline.
struct OrganicSurface
{
    // A corner radius that rounds the short side completely, whatever the size.
    static constexpr qreal capsule = -1;

    QColor fill = Qt::transparent;
    QColor stroke = Qt::transparent;
    qreal strokeWidth = 0;
    qreal radius = capsule;
    Organic::Shadow shadow = Organic::Shadow::none();

    // The corner radius used for `shape`.
    qreal cornerRadius(const QRectF &shape) const;
    QPainterPath path(const QRectF &shape) const;
    void paint(QPainter &painter, const QRectF &shape) const;

    // The accent ring of a control reached by keyboard, just inside its shape (FocusRingButton
    // says when).
    static void paintFocusRing(QPainter &painter, const QRectF &shape, qreal radius);
};
