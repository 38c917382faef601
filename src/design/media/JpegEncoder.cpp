#include "design/media/JpegEncoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

QSize thumbnailSize(const QSize &size, int maxSide)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= maxSide)
        return size;
    const double scale = double(maxSide) / longest;
    return {std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale))};
}

QImage scaledDown(QImage image, int maxSide)
{
    const QSize target = thumbnailSize(image.size(), maxSide);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The memory the reader's decoder takes for the whole picture: its rows, each padded to 4 bytes,
// at the depth it decodes to, and never less than 4 bytes a pixel: some decoders widen a narrower
// picture as they read it (a grey or palette PNG).
qint64 decodedBytes(const QSize &size, QImage::Format format)
{
    const qint64 depth =
        format == QImage::Format_Invalid ? 32 : std::max<qint64>(32, QImage::toPixelFormat(format).bitsPerPixel());
    return (qint64(size.width()) * depth + 31) / 32 * 4 * size.height();
}

// Whether the reader may decode `bytes` in one piece: the image reader's allocation limit is one
// setting of the whole process, so it is only ever raised, never past maxDecodedBytes; a read on
// another thread may be counting on it. Zero means someone lifted it altogether.
bool allowDecoding(qint64 bytes)
{
    if (bytes > JpegEncoder::maxDecodedBytes)
        return false;
    static QMutex raising;
    const QMutexLocker locked(&raising);
    const int current = QImageReader::allocationLimit();
    const int needed = int((bytes + (1 << 20) - 1) >> 20);
    if (current != 0 && current < needed)
        QImageReader::setAllocationLimit(needed);
    return true;
}

// The first image (first frame of an animation), upright, at most maxSide on its longer side.
QImage thumbnail(QIODevice *source, int maxSide)
{
    QImageReader reader(source);
    reader.setAutoTransform(true);

    // The reader scales before it applies the orientation, so the scaled size is given in the
    // stored orientation. A quarter turn only swaps width and height, so the longer side, and
    // with it the scale, is the same either way. Decoders that scale while decoding (JPEG, and
    // 8-bit colour PNG) then never build the full-size bitmap; the others decode it whole and
    // scale it after.
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        if (qint64(stored.width()) * stored.height() > JpegEncoder::maxPixels)
            return {};
        if (reader.format() != "jpeg" && !allowDecoding(decodedBytes(stored, reader.imageFormat())))
            return {};
        const QSize target = thumbnailSize(stored, maxSide);
        if (target != stored)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Formats that cannot tell their size up front arrive at full size.
    return scaledDown(std::move(image), maxSide);
}

// An opaque copy of the same pixel size with transparent areas composited over the background,
// in sRGB without an attached profile.
std::optional<QImage> flattened(const QImage &image, const QColor &background)
{
    if (image.width() < 1 || image.height() < 1)
        return std::nullopt;
    QImage canvas(image.size(), QImage::Format_RGB32);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(background);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), image.size()), image);
    }
    // Pixels tagged with another profile (wide-gamut photos) are matched to sRGB, which is what
    // an untagged JPEG is read as.
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        canvas.setColorSpace(space);
        canvas.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        canvas.setColorSpace(QColorSpace());
    }
    return canvas;
}

} // namespace

namespace JpegEncoder {

namespace {

std::variant<QByteArray, Failure> encodeThumbnail(const QImage &thumbnail, const JpegOptions &options)
{
    const std::optional<QImage> flat = flattened(thumbnail, options.background);
    if (!flat)
        return Failure::Unreadable;
    for (const int quality : options.qualities) {
        QByteArray encoded;
        QBuffer sink(&encoded);
        sink.open(QIODevice::WriteOnly);
        QImageWriter writer(&sink, "jpeg");
        // A writer that cannot take this picture at one quality takes it at none: nothing
        // usable comes of it, whatever its size would have been.
        if (!writer.canWrite())
            return Failure::Unreadable;
        writer.setQuality(quality);
        if (!writer.write(*flat))
            return Failure::Unreadable;
        sink.close();
        if (encoded.size() <= options.maxBytes)
            return encoded;
    }
    return Failure::TooLarge;
}

} // namespace

std::variant<QByteArray, Failure> encode(const QByteArray &data, const JpegOptions &options)
{
    QBuffer source;
    source.setData(data);
    if (!source.open(QIODevice::ReadOnly))
        return Failure::Unreadable;
    return encode(&source, options);
}

std::variant<QByteArray, Failure> encode(QIODevice *source, const JpegOptions &options)
{
    return encodeThumbnail(thumbnail(source, options.maxSide), options);
}

std::variant<QByteArray, Failure> encode(const QImage &image, const JpegOptions &options)
{
    if (image.isNull())
        return Failure::Unreadable;
    return encodeThumbnail(scaledDown(image, options.maxSide), options);
}

} // namespace JpegEncoder
