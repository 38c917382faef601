#include "design/media/JpegEncoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>
#include <QPoint>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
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

// What a JPEG declares before its first scan, as far as the memory of decoding it goes.
struct JpegFrame
{
    QSize size;
    QList<QPoint> sampling; // each component's horizontal and vertical sampling factor
    bool progressive = false;
    int firstScanComponents = 0;
};

// Where the next marker starts at or after `at`, `read(at, length)` giving the picture's bytes
// from there (fewer at its end). The decoder passes over any bytes before a 0xFF, the fill bytes
// (0xFF) before a marker's type and a 0xFF 0x00 pair (a zero stuffed into coded data); so does
// this, a chunk at a time, so that a long run of such bytes costs a few reads. Nothing when the
// file ends first.
std::optional<qint64> nextJpegMarker(const auto &read, qint64 at)
{
    constexpr qint64 chunk = 64 * 1024;
    bool afterFF = false;
    for (QByteArray bytes = read(at, chunk); !bytes.isEmpty(); at += bytes.size(), bytes = read(at, chunk)) {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (!afterFF) {
                i = bytes.indexOf('\xFF', i);
                if (i < 0)
                    break;
                afterFF = true;
                continue;
            }
            const uchar type = uchar(bytes[i]);
            if (type == 0xFF)
                continue;
            if (type != 0x00)
                return at + i - 1;
            afterFF = false;
        }
    }
    return std::nullopt;
}

// The frame of the JPEG at the device's position, read marker by marker up to the first scan
// (an Exif block or a colour profile may come first, at any length), the device left where it
// was. Nothing when the markers make no sense or the device cannot go back.
std::optional<JpegFrame> jpegFrame(QIODevice *source)
{
    if (source->isSequential())
        return std::nullopt;
    const qint64 start = source->pos();
    const auto restore = qScopeGuard([source, start] { source->seek(start); });
    const auto read = [source, start](qint64 at, qint64 length) {
        return source->seek(start + at) ? source->read(length) : QByteArray();
    };
    if (read(0, 2) != QByteArrayLiteral("\xFF\xD8"))
        return std::nullopt;
    std::optional<JpegFrame> frame;
    qint64 at = 2;
    // Past a few thousand segments a file is no photo.
    for (int segment = 0; segment < 4096; ++segment) {
        QByteArray marker = read(at, 4);
        // Stray bytes where a marker should be are passed over as the decoder does: a photo
        // some program left them in is read all the same.
        if (marker.size() < 2 || uchar(marker[0]) != 0xFF || uchar(marker[1]) == 0xFF || marker[1] == 0) {
            const std::optional<qint64> next = nextJpegMarker(read, at);
            if (!next)
                return std::nullopt;
            at = *next;
            marker = read(at, 4);
        }
        const uchar type = uchar(marker[1]);
        if (type == 0x01 || (type >= 0xD0 && type <= 0xD7)) { // no length follows
            at += 2;
            continue;
        }
        if (type == 0xD9 || marker.size() < 4)
            return std::nullopt;
        const int length = (uchar(marker[2]) << 8) | uchar(marker[3]);
        if (length < 2)
            return std::nullopt;
        const bool startsFrame = type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
        if (startsFrame) {
            // Precision, height, width, the component count, then each component's id,
            // sampling factors and quantisation table.
            const QByteArray body = read(at + 4, length - 2);
            if (body.size() < 6)
                return std::nullopt;
            const int components = uchar(body[5]);
            if (components < 1 || body.size() < 6 + 3 * components)
                return std::nullopt;
            JpegFrame declared;
            declared.size = QSize((uchar(body[3]) << 8) | uchar(body[4]), (uchar(body[1]) << 8) | uchar(body[2]));
            for (int c = 0; c < components; ++c) {
                const uchar factors = uchar(body[6 + 3 * c + 1]);
                declared.sampling.append(QPoint(std::max(1, factors >> 4), std::max(1, factors & 0x0F)));
            }
            declared.progressive = type == 0xC2 || type == 0xC6 || type == 0xCA || type == 0xCE;
            frame = declared;
        } else if (type == 0xDA) {
            const QByteArray count = read(at + 4, 1);
            if (!frame || count.isEmpty())
                return std::nullopt;
            frame->firstScanComponents = uchar(count[0]);
            return frame;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// A progressive JPEG, or one whose first scan leaves out a component, is decoded from all of its
// coefficients at once: the decoder keeps every block of every component (64 coefficients of 2
// bytes) until the last scan, however small it writes the picture.
qint64 bufferedCoefficientBytes(const JpegFrame &frame)
{
    if (!frame.progressive && frame.firstScanComponents >= frame.sampling.size())
        return 0;
    int widest = 1, tallest = 1;
    for (const QPoint &factors : frame.sampling) {
        widest = std::max(widest, factors.x());
        tallest = std::max(tallest, factors.y());
    }
    const auto blocks = [](qint64 pixels, int factor, int largest) {
        const qint64 samples = (pixels * factor + largest - 1) / largest;
        const qint64 count = (samples + 7) / 8;
        return (count + factor - 1) / factor * factor;
    };
    qint64 bytes = 0;
    for (const QPoint &factors : frame.sampling)
        bytes += blocks(frame.size.width(), factors.x(), widest) * blocks(frame.size.height(), factors.y(), tallest) *
                 64 * 2;
    return bytes;
}

// The size the JPEG decoder writes a picture at when asked for `target`: the smallest of its
// eighths (1/8 to 8/8) that is at least as large.
QSize jpegDecodedSize(const QSize &stored, const QSize &target)
{
    const double fraction =
        std::min(double(target.width()) / stored.width(), double(target.height()) / stored.height());
    const int eighths = std::clamp(int(std::ceil(8 * fraction)), 1, 8);
    return {int((qint64(stored.width()) * eighths + 7) / 8), int((qint64(stored.height()) * eighths + 7) / 8)};
}

// PNG scales while it reads only 8-bit colour, row by row, without interlacing: every other PNG
// is decoded whole first.
bool pngScalesWhileReading(QIODevice *source)
{
    // The signature, then the header chunk: its length and type, width, height, bit depth,
    // colour type, compression, filter and interlace method.
    const QByteArray head = source->peek(29);
    if (head.size() < 29 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return false;
    const int bitDepth = uchar(head[24]);
    const int colourType = uchar(head[25]);
    return bitDepth == 8 && (colourType == 2 || colourType == 6) && head[28] == 0;
}

// What decoding the picture takes: the bitmap the reader allocates (which its allocation limit
// must let through) and everything the decoder holds meanwhile, that bitmap included.
struct DecodingCost
{
    qint64 bitmap = 0;
    qint64 held = 0;
};

// What the first bytes of a picture say about decoding it, read before the reader takes them.
struct Layout
{
    std::optional<JpegFrame> jpeg;
    bool pngScales = false;
};

DecodingCost decodingCost(QImageReader &reader, const QSize &stored, const QSize &target, const Layout &layout)
{
    const qint64 whole = decodedBytes(stored, reader.imageFormat());
    const QByteArray format = reader.format();
    if (format == "jpeg") {
        const qint64 bitmap = decodedBytes(jpegDecodedSize(stored, target), QImage::Format_RGB32);
        if (!layout.jpeg)
            return {bitmap, std::max(bitmap, whole)};
        return {bitmap, bitmap + bufferedCoefficientBytes(*layout.jpeg)};
    }
    const bool scales = format == "png" ? layout.pngScales : reader.supportsOption(QImageIOHandler::ScaledSize);
    if (scales) {
        const qint64 bitmap = decodedBytes(target, QImage::Format_RGB32);
        return {bitmap, bitmap};
    }
    return {whole, whole};
}

// Lets the reader allocate a bitmap of `bytes`: the image reader's allocation limit is one
// setting of the whole process, so it is only ever raised, never past maxDecodedBytes; a read on
// another thread may be counting on it. Zero means someone lifted it altogether.
void allowBitmap(qint64 bytes)
{
    static QMutex raising;
    const QMutexLocker locked(&raising);
    const int current = QImageReader::allocationLimit();
    const int needed = int((std::min(bytes, JpegEncoder::maxDecodedBytes) + (1 << 20) - 1) >> 20);
    if (current != 0 && current < needed)
        QImageReader::setAllocationLimit(needed);
}

// The first image (first frame of an animation), upright, at most maxSide on its longer side.
std::variant<QImage, JpegEncoder::Failure> thumbnail(QIODevice *source, int maxSide)
{
    // Read before the reader takes the device: a JPEG's markers may lie anywhere before its first
    // scan.
    const Layout layout{jpegFrame(source), pngScalesWhileReading(source)};
    QImageReader reader(source);
    reader.setAutoTransform(true);

    // The reader scales before it applies the orientation, so the scaled size is given in the
    // stored orientation. A quarter turn only swaps width and height, so the longer side, and
    // with it the scale, is the same either way.
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize target = thumbnailSize(stored, maxSide);
        const DecodingCost cost = decodingCost(reader, stored, target, layout);
        if (cost.held > JpegEncoder::maxDecodedBytes)
            return JpegEncoder::Failure::TooManyPixels;
        allowBitmap(cost.bitmap);
        if (target != stored)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return JpegEncoder::Failure::Unreadable;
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
    std::variant<QImage, Failure> read = thumbnail(source, options.maxSide);
    if (const Failure *failure = std::get_if<Failure>(&read))
        return *failure;
    return encodeThumbnail(std::get<QImage>(read), options);
}

std::variant<QByteArray, Failure> encode(const QImage &image, const JpegOptions &options)
{
    if (image.isNull())
        return Failure::Unreadable;
    return encodeThumbnail(scaledDown(image, options.maxSide), options);
}

} // namespace JpegEncoder
