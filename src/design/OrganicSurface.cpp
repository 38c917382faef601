/*
 * Paints a rounded surface as shadow, then fill, then an inner stroke, and separately an accent
 * focus ring. A negative radius means fully round; any other radius is capped at half the shorter
 * side. Path, shadow and stroke therefore share one corner.
 */
#include "design/OrganicSurface.h"

#include "design/OrganicShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

qreal OrganicSurface::cornerRadius(const QRectF &shape) const
{
    const qreal half = std::min(shape.width(), shape.height()) / 2;
    // A 100×40 shape rounds at 20 whether radius is −1 or 30.
    return radius < 0 ? half : std::min(radius, half);
}

QPainterPath OrganicSurface::path(const QRectF &shape) const
{
    QPainterPath path;
    const qreal corner = cornerRadius(shape);
    path.addRoundedRect(shape, corner, corner);
    return path;
}

void OrganicSurface::paint(QPainter &painter, const QRectF &shape) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    OrganicShadow::paint(painter, shape, cornerRadius(shape), shadow);
    const QPainterPath outline = path(shape);
    if (fill.alpha() > 0)
        painter.fillPath(outline, fill);
    if (stroke.alpha() > 0 && strokeWidth > 0) {
        // A stroke centred on the outline and then clipped shows its inner half only.
        const qreal visible = strokeWidth / 2;
        // The band's centre line sits midway in the visible half. A 4-point stroke gives a 2-point
        // pen centred 1 point inside the outline.
        const QRectF inner = shape.adjusted(visible / 2, visible / 2, -visible / 2, -visible / 2);
        QPainterPath band;
        const qreal corner = std::max<qreal>(0, cornerRadius(shape) - visible / 2);
        band.addRoundedRect(inner, corner, corner);
        painter.setClipPath(outline, Qt::IntersectClip);
        painter.strokePath(band, QPen(stroke, visible));
    }
    painter.restore();
}

void OrganicSurface::paintFocusRing(QPainter &painter, const QRectF &shape, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1);
    painter.setPen(QPen(Organic::accent, 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = shape.adjusted(1, 1, -1, -1);
    // The ring is inset 1 so the 2-point pen stays inside shape, and its corner shrinks by 1 to
    // stay concentric.
    const qreal corner = radius < 0 ? std::min(ring.width(), ring.height()) / 2 : std::max<qreal>(0, radius - 1);
    painter.drawRoundedRect(ring, corner, corner);
    painter.restore();
}
