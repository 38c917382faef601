#include "design/chat/BubbleShape.h"

#include <algorithm>

namespace {

// A smooth corner starts further along each edge than a circular one of the same radius and
// bends more gently, so its curvature does not jump where the edge ends.
constexpr qreal extentFactor = 1.28;
// Where the Bézier handles sit, as a share of the corner's extent measured from its start.
constexpr qreal handleShare = 0.64;

} // namespace

QPainterPath BubbleShape::path(const QRectF &rect) const
{
    return m_mine ? smoothRect(rect, radius, radius, speakerRadius, radius)
                  : smoothRect(rect, radius, radius, radius, speakerRadius);
}

QPainterPath BubbleShape::smoothRect(const QRectF &rect, qreal topLeft, qreal topRight, qreal bottomRight,
                                     qreal bottomLeft)
{
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const auto extent = [limit](qreal r) { return std::clamp(r * extentFactor, 0.0, limit); };
    const qreal tl = extent(topLeft), tr = extent(topRight), br = extent(bottomRight), bl = extent(bottomLeft);
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();

    QPainterPath path;
    path.moveTo(l + tl, t);
    path.lineTo(r - tr, t);
    path.cubicTo(r - tr + tr * handleShare, t, r, t + tr - tr * handleShare, r, t + tr);
    path.lineTo(r, b - br);
    path.cubicTo(r, b - br + br * handleShare, r - br + br * handleShare, b, r - br, b);
    path.lineTo(l + bl, b);
    path.cubicTo(l + bl - bl * handleShare, b, l, b - bl + bl * handleShare, l, b - bl);
    path.lineTo(l, t + tl);
    path.cubicTo(l, t + tl - tl * handleShare, l + tl - tl * handleShare, t, l + tl, t);
    path.closeSubpath();
    return path;
}
