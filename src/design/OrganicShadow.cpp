#include "design/OrganicShadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Three box blurs in a row come within a few per cent of a Gaussian; the widths follow the
// usual derivation from the wanted standard deviation.
std::array<int, 3> boxRadii(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double splitIdeal =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    const int split = int(std::lround(splitIdeal));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < split ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along rows (stride 1) or columns (stride = width); outside the buffer is empty.
void boxPass(const std::vector<float> &in, std::vector<float> &out, int width, int height, int radius, bool rows)
{
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    const int step = rows ? 1 : width;
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        const int base = rows ? line * width : line;
        float sum = 0;
        for (int i = 0; i <= std::min(radius, length - 1); ++i)
            sum += in[base + i * step];
        for (int i = 0; i < length; ++i) {
            out[base + i * step] = sum * scale;
            const int enter = i + radius + 1;
            const int leave = i - radius;
            if (enter < length)
                sum += in[base + enter * step];
            if (leave >= 0)
                sum -= in[base + leave * step];
        }
    }
}

// A length in points as whole device pixels; the slack keeps an exact product (an edge line
// rebuilt from pixels) from rounding up to one pixel more.
int devicePixels(qreal length, qreal dpr)
{
    return int(std::ceil(length * dpr - 1e-6));
}

// `shape` starts at the origin and fills `size`.
QPixmap renderShadow(const QPainterPath &shape, const QSizeF &size, qreal blur, const QColor &color, qreal dpr, int pad)
{
    const QSize pixels(devicePixels(size.width(), dpr) + 2 * pad, devicePixels(size.height(), dpr) + 2 * pad);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(pad, pad);
        painter.scale(dpr, dpr);
        painter.fillPath(shape, Qt::black);
    }

    const int width = pixels.width();
    const int height = pixels.height();
    std::vector<float> alpha(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * width + x] = float(qAlpha(line[x])) / 255.0f;
    }
    if (blur > 0) {
        std::vector<float> scratch(alpha.size());
        // The blur radius is the standard deviation of the blur, as in the desktop toolkit the
        // design was drawn in (there a CSS blur of 2r matches a radius of r).
        for (const int radius : boxRadii(blur * dpr)) {
            if (radius <= 0)
                continue;
            boxPass(alpha, scratch, width, height, radius, true);
            boxPass(scratch, alpha, width, height, radius, false);
        }
    }

    const float r = color.redF(), g = color.greenF(), b = color.blueF(), a = color.alphaF();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float coverage = std::clamp(alpha[std::size_t(y) * width + x], 0.0f, 1.0f) * a;
            line[x] = qRgba(int(std::lround(r * coverage * 255)), int(std::lround(g * coverage * 255)),
                            int(std::lround(b * coverage * 255)), int(std::lround(coverage * 255)));
        }
    }
    image.setDevicePixelRatio(dpr);
    return QPixmap::fromImage(std::move(image));
}

qreal quantised(qreal value, qreal step)
{
    return std::round(value / step) * step;
}

} // namespace

namespace OrganicShadow {

bool isVisible(const Organic::Shadow &shadow)
{
    return shadow.color.alpha() > 0;
}

QMargins margins(const Organic::Shadow &shadow)
{
    if (!isVisible(shadow))
        return {};
    // Two standard deviations: what lies beyond is under 2 % of the shadow's own opacity.
    const qreal spread = 2 * std::max<qreal>(shadow.radius, 0);
    const int side = int(std::ceil(spread));
    const int top = std::max(0, int(std::ceil(spread - shadow.y)));
    const int bottom = std::max(0, int(std::ceil(spread + shadow.y)));
    return {side, top, side, bottom};
}

QMargins unite(const QMargins &a, const QMargins &b)
{
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

} // namespace OrganicShadow

namespace {

// How a shadow is drawn at one scale: the blur on a coarse grid (animated shadows pass through
// many radii, and each would be a picture of its own) and the room around the shape, in device
// pixels, that holds what the blur spreads.
struct ShadowScale
{
    qreal blur;
    qreal dpr;
    int pad;
};

ShadowScale scaleAt(const Organic::Shadow &shadow, qreal dpr)
{
    const qreal blur = quantised(std::max<qreal>(shadow.radius, 0), 0.5);
    return {blur, dpr, int(std::ceil(blur * dpr * 3)) + 2};
}

ShadowScale scaleOf(const QPainter &painter, const Organic::Shadow &shadow)
{
    return scaleAt(shadow, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
}

// Where a shadow's picture starts for a shape whose top left is `topLeft`: the room before it,
// and the shadow's drop.
QPointF pictureOrigin(const QPointF &topLeft, const ShadowScale &scale, const Organic::Shadow &shadow)
{
    const qreal offset = scale.pad / scale.dpr;
    return {topLeft.x() - offset, topLeft.y() - offset + shadow.y};
}

// The shadow of `outline` (a shape at the origin filling `size`) from the shared picture cache;
// `tag` names the outline in the cache, together with the size, blur, scale and colour.
QPixmap cachedShadow(const QSizeF &size, const QString &tag, const QPainterPath &outline, const ShadowScale &scale,
                     const QColor &color)
{
    const QString key = QStringLiteral("organic-shadow:%1x%2:%3:%4:%5:%6")
                            .arg(size.width(), 0, 'f', 2)
                            .arg(size.height(), 0, 'f', 2)
                            .arg(tag)
                            .arg(scale.blur, 0, 'f', 1)
                            .arg(scale.dpr, 0, 'f', 2)
                            .arg(color.rgba64().toArgb32(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = renderShadow(outline, size, scale.blur, color, scale.dpr, scale.pad);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// The shadow of a rounded rectangle is the same in every line across its straight middle: past
// the room, the corner and the blur's reach inside the shape, nothing changes along an edge. Its
// picture keeps the corners and one line of each edge, and that line is stretched when painted,
// so a large card keeps no larger a picture than a small one. Along one axis, in device pixels:
struct ShadowSpan
{
    int border; // the picture's part at each end, drawn as it is
    int kept;   // the picture's length
    int full;   // the length painted
};

ShadowSpan spanOf(qreal length, qreal corner, const ShadowScale &scale)
{
    const int border = 2 * scale.pad + int(std::ceil(corner * scale.dpr)) + 1;
    const int full = devicePixels(length, scale.dpr) + 2 * scale.pad;
    return {border, std::min(full, 2 * border + 1), full};
}

// The shape's length that makes a picture `span.kept` long.
qreal keptLength(qreal length, const ShadowSpan &span, const ShadowScale &scale)
{
    return span.kept == span.full ? length : (span.kept - 2 * scale.pad) / scale.dpr;
}

struct SpanPiece
{
    int from, to;           // in the picture
    int paintFrom, paintTo; // in what is painted
};

std::vector<SpanPiece> piecesOf(const ShadowSpan &span)
{
    if (span.kept == span.full)
        return {{0, span.full, 0, span.full}};
    return {{0, span.border, 0, span.border},
            {span.border, span.kept - span.border, span.border, span.full - span.border},
            {span.kept - span.border, span.kept, span.full - span.border, span.full}};
}

qreal cornerOf(const QSizeF &size, qreal cornerRadius)
{
    return std::min(cornerRadius, std::min(size.width(), size.height()) / 2);
}

// A rounded rectangle's shadow picture, with the spans that stretch it back to the rectangle.
struct RoundedShadow
{
    ShadowSpan across, down;
    QPixmap pixmap;
};

RoundedShadow roundedShadow(const QSizeF &size, qreal corner, const ShadowScale &scale, const QColor &color)
{
    RoundedShadow shadow{spanOf(size.width(), corner, scale), spanOf(size.height(), corner, scale), {}};
    const QSizeF kept(keptLength(size.width(), shadow.across, scale), keptLength(size.height(), shadow.down, scale));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), kept), corner, corner);
    shadow.pixmap = cachedShadow(kept, QString::number(corner, 'f', 2), outline, scale, color);
    return shadow;
}

} // namespace

namespace OrganicShadow {

QPixmap picture(const QSizeF &size, qreal cornerRadius, const Organic::Shadow &shadow, qreal dpr)
{
    return roundedShadow(size, cornerOf(size, cornerRadius), scaleAt(shadow, dpr), shadow.color).pixmap;
}

void paint(QPainter &painter, const QRectF &shape, qreal cornerRadius, const Organic::Shadow &shadow)
{
    if (!isVisible(shadow) || shape.isEmpty())
        return;
    const ShadowScale scale = scaleOf(painter, shadow);
    const RoundedShadow picture =
        roundedShadow(shape.size(), cornerOf(shape.size(), cornerRadius), scale, shadow.color);
    const QPointF origin = pictureOrigin(shape.topLeft(), scale, shadow);
    const std::vector<SpanPiece> columns = piecesOf(picture.across);
    const std::vector<SpanPiece> rows = piecesOf(picture.down);
    for (const SpanPiece &row : rows) {
        for (const SpanPiece &column : columns) {
            const QRectF target(origin.x() + column.paintFrom / scale.dpr, origin.y() + row.paintFrom / scale.dpr,
                                (column.paintTo - column.paintFrom) / scale.dpr,
                                (row.paintTo - row.paintFrom) / scale.dpr);
            painter.drawPixmap(target, picture.pixmap,
                               QRectF(column.from, row.from, column.to - column.from, row.to - row.from));
        }
    }
}

void paint(QPainter &painter, const QPainterPath &shape, const Organic::Shadow &shadow)
{
    const QRectF bounds = shape.boundingRect();
    if (!isVisible(shadow) || bounds.isEmpty())
        return;
    const QPainterPath outline = shape.translated(-bounds.topLeft());
    // The outline's points name it: two shapes of one size and kind share their shadow.
    QString tag = QStringLiteral("path");
    std::size_t seed = 0;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element element = outline.elementAt(i);
        seed = qHashMulti(seed, qRound(element.x * 100), qRound(element.y * 100), int(element.type));
    }
    tag += QString::number(seed, 16);
    const ShadowScale scale = scaleOf(painter, shadow);
    painter.drawPixmap(pictureOrigin(bounds.topLeft(), scale, shadow),
                       cachedShadow(bounds.size(), tag, outline, scale, shadow.color));
}

} // namespace OrganicShadow
