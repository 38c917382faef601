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
// is read at any size its format allows as long as what its decoder holds while reading it fits
// in maxDecodedBytes: a decoder that scales while it reads holds little more than the scaled
// picture, so only a picture that must be decoded whole can be too large.
// Safe on any thread: it touches only its arguments and local objects.
namespace JpegEncoder {

// The most memory one chosen picture may take while it is decoded (512 MiB): a 128 MP scan
// decoded whole at 4 bytes a pixel, half that at the 8 bytes of a 16-bit picture. Pictures whose
// decoder cannot scale while it reads (TIFF, BMP, GIF, WebP, a progressive JPEG's coefficients,
// PNG of 16 bits, grey, a palette or interlaced, and HEIC) are decoded whole before they are
// scaled down, and the image reader's own allocation limit (128 MB by default) would refuse an
// ordinary 48 MP scan: that limit is raised as far as a picture within this budget needs.
inline constexpr qint64 maxDecodedBytes = qint64(512) << 20;

enum class Failure {
    Unreadable,    // no image, an empty one, one no plugin decodes, or one the JPEG writer refuses
    TooLarge,      // even the last quality is over maxBytes
    TooManyPixels, // decoding it would take more than maxDecodedBytes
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
