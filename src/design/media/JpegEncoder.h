#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>

#include <variant>

// What a picture the student chose is turned into before it is uploaded.
struct JpegOptions
{
    // The longer side at most; a smaller picture keeps its size.
    int maxSide = 0;
    // The largest JPEG that is accepted, this size included.
    qint64 maxBytes = 0;
    // JPEG qualities (0 to 100), tried in this order; the first encoding that fits wins.
    QList<int> qualities;
    // What shows through transparent areas: a JPEG has no alpha.
    QColor background = Qt::white;
};

class QIODevice;
class QImage;

// Turns raw image bytes (any format the installed plugins read) into one upright, opaque JPEG:
// the first frame of an animation, turned by its orientation tag, scaled down to maxSide,
// flattened onto the background and matched to sRGB, written without a profile or tag. A picture
// larger than maxPixels, or one whose whole decoding would take more than maxDecodedBytes, is
// unreadable.
// Safe on any thread: it touches only its arguments and local objects.
namespace JpegEncoder {

// The most pixels a chosen picture may have to be read at all, whatever its format: 2^27, which
// takes a 108 MP photo. A larger one is refused before anything is decoded.
inline constexpr qint64 maxPixels = qint64(1) << 27;
// The most memory decoding one chosen picture whole may take: maxPixels at 4 bytes a pixel
// (512 MB; a 16-bit picture takes 8 bytes a pixel, so half as many). Pictures whose decoder
// cannot scale while it reads (TIFF, BMP, GIF, PNG of 16 bits, grey or a palette) are decoded
// whole before they are scaled down, and the image reader's own allocation limit (128 MB by
// default) would refuse an ordinary 48 MP scan: that limit is raised as far as a picture within
// this budget needs.
inline constexpr qint64 maxDecodedBytes = maxPixels * 4;

enum class Failure {
    Unreadable, // no image, an empty one, one no plugin decodes, or one the JPEG writer refuses
    TooLarge,   // even the last quality is over maxBytes
};

// The JPEG, or why there is none.
std::variant<QByteArray, Failure> encode(const QByteArray &data, const JpegOptions &options);
// The same, reading from `source` only what the decoder asks for: a file is never read whole
// before its picture is known.
std::variant<QByteArray, Failure> encode(QIODevice *source, const JpegOptions &options);
// The same for a picture decoded already and upright (a format no plugin reads, decoded by a
// library of its own).
std::variant<QByteArray, Failure> encode(const QImage &image, const JpegOptions &options);

} // namespace JpegEncoder
