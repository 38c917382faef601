#include "design/OrganicIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>

// The icon set is compiled into the static core library; nothing references its resource
// object, so it is pulled in by name.
static void loadIconResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

Q_LOGGING_CATEGORY(iconLog, "orvane.design.icons")

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/design/icons/") + name + QStringLiteral(".svg");
}

} // namespace

namespace OrganicIcon {

bool has(const QString &name)
{
    loadIconResources();
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QStringList names()
{
    loadIconResources();
    QStringList result;
    const QStringList files = QDir(QStringLiteral(":/design/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString &file : files)
        result.append(file.chopped(4));
    return result;
}

QPixmap pixmap(const QString &name, qreal size, const QColor &color, qreal devicePixelRatio)
{
    if (size <= 0)
        return {};
    const int pixels = std::max(1, int(std::ceil(size * devicePixelRatio)));
    const QString key = QStringLiteral("organic-icon:%1:%2:%3")
                            .arg(name)
                            .arg(pixels)
                            .arg(color.rgba64().toArgb32(), 8, 16, QLatin1Char('0'));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    if (!has(name)) {
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            qCWarning(iconLog) << "no icon named" << name;
        }
        return {};
    }

    QSvgRenderer renderer(resourcePath(name));
    QImage drawing(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawings keep a unit of margin inside their 24-unit square; a symbol set in a font fills
        // more of its size, so they are drawn a tenth larger, the margin overhanging.
        const qreal overhang = pixels * 0.05;
        renderer.render(&painter, QRectF(-overhang, -overhang, pixels + 2 * overhang, pixels + 2 * overhang));
    }
    // Ink is what is opaque and dark: white parts of the drawing become holes.
    const float r = color.redF(), g = color.greenF(), b = color.blueF(), a = color.alphaF();
    for (int y = 0; y < pixels; ++y) {
        auto *line = reinterpret_cast<QRgb *>(drawing.scanLine(y));
        for (int x = 0; x < pixels; ++x) {
            const int ink = std::max(0, qAlpha(line[x]) - qRed(line[x]));
            const float coverage = ink / 255.0f * a;
            line[x] = qRgba(int(std::lround(r * coverage * 255)), int(std::lround(g * coverage * 255)),
                            int(std::lround(b * coverage * 255)), int(std::lround(coverage * 255)));
        }
    }
    drawing.setDevicePixelRatio(devicePixelRatio);
    QPixmap result = QPixmap::fromImage(std::move(drawing));
    QPixmapCache::insert(key, result);
    return result;
}

} // namespace OrganicIcon
