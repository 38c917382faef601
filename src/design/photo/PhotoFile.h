#pragma once

#include "design/media/JpegEncoder.h"

#include <QByteArray>
#include <QString>

#include <variant>

// A picture file the student chose, turned into the JPEG that is uploaded: HEIC and HEIF photos
// through libheif (no image plugin here reads them), every other format through the image
// plugins as it is read. A library of its own, so that libheif and its codecs are mapped by the
// areas that read photos, when they load, and never by the shell. Safe on any thread.
namespace PhotoFile {

// The most pixels a HEIC or HEIF photo may declare. libheif decodes the whole picture before it
// can be scaled, at 4 bytes a pixel: a 48 MP phone photo needs some 190 MB, beyond the image
// reader's allocation limit, so that limit does not apply here; this one, checked against the
// declared size before anything is decoded, does (2^27 pixels, 512 MB, takes a 108 MP photo).
inline constexpr qint64 maxHeifPixels = qint64(1) << 27;

// The JPEG of the picture in `file`, or why there is none.
std::variant<QByteArray, JpegEncoder::Failure> jpeg(const QString &file, const JpegOptions &options);
// The same for the bytes of a picture file read already.
std::variant<QByteArray, JpegEncoder::Failure> jpeg(const QByteArray &data, const JpegOptions &options);

} // namespace PhotoFile
