#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QString>

// Picture files for the importer and the composer, written into a test's temporary folder.
namespace CommunityPictures {

// Noise compresses badly, so each JPEG quality gives a clearly different size.
inline QImage noise(int width, int height, quint32 seed = 7)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256)));
    }
    return image;
}

inline QString write(const QDir &folder, const QString &name, const QImage &image)
{
    const QString path = folder.filePath(name);
    image.save(path);
    return path;
}

inline QString writeBytes(const QDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The HEIC photo made offline for the tests: 3000 × 2000, red on its left half, blue on its right.
inline QString heicPhoto()
{
    return qEnvironmentVariable("ORVANE_COMMUNITY_FIXTURES") + QStringLiteral("/photo.heic");
}

} // namespace CommunityPictures

// How long a test waits for a picture from the local service, on a starved machine too.
inline constexpr int loadLimitMs = 20000;
