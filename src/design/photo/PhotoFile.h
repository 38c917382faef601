#pragma once

#include "design/media/JpegEncoder.h"

#include <QByteArray>
#include <QString>

#include <variant>

// A picture file the student chose, turned into the JPEG that is uploaded: HEIC and HEIF photos
// through libheif (no image plugin here reads them), every other format through the image
// plugins as it is read. Every format is read within the same budget
// (JpegEncoder::maxDecodedBytes): libheif decodes the whole picture before it can be scaled, so
// the size a photo declares is checked before anything is decoded. A library of its own, so that
// libheif and its codecs are mapped by the areas that read photos, when they load, and never by
// the shell. Safe on any thread.
namespace PhotoFile {

// The JPEG of the picture in `file`, or why there is none.
std::variant<QByteArray, JpegEncoder::Failure> jpeg(const QString &file, const JpegOptions &options);
// The same for the bytes of a picture file read already.
std::variant<QByteArray, JpegEncoder::Failure> jpeg(const QByteArray &data, const JpegOptions &options);

} // namespace PhotoFile
