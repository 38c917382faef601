#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>

class QIODevice;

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

// Turns raw image bytes (any format the installed plugins read) into one upright, opaque JPEG:
// the first frame of an animation, turned by its orientation tag, scaled down to maxSide,
// flattened onto the background and matched to sRGB, written without a profile or tag.
// Safe on any thread: it touches only its arguments and local objects.
namespace JpegEncoder {

enum class Failure {
    Unreadable, // no image, an empty one, one no plugin decodes, or one the JPEG writer refuses
    TooLarge,   // even the last quality is over maxBytes
};

// The JPEG, or why there is none.
std::variant<QByteArray, Failure> encode(const QByteArray &data, const JpegOptions &options);
// The same from an open device (a file), of which the decoder reads only what it needs: a file
// that is no picture is refused from its first bytes, however large it is.
std::variant<QByteArray, Failure> encode(QIODevice &source, const JpegOptions &options);

} // namespace JpegEncoder
