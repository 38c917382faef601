#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QtEndian>

// Photo files made once, offline, with libheif's HEVC encoder (x265): encoding a picture of this
// size takes longer than a test may, and the file itself is some 11 kB.
namespace PhotoFixtures {

// The two colours of every photo fixture: the left half, and the right.
inline const QColor leftColour(0xd0, 0x30, 0x20);
inline const QColor rightColour(0x20, 0x40, 0xc0);

// 8064 × 6048 (48 MP, as a phone takes them), #d03020 on its left half and #2040c0 on its right.
// Decoded whole it needs some 190 MB, beyond the image reader's allocation limit.
inline QString heic48mp()
{
    return qEnvironmentVariable("ORVANE_PHOTO_FIXTURES") + QStringLiteral("/photo-48mp.heic");
}

// What writeHalves() wrote: whether it could, and its two colours as the file stores them (a
// grey picture keeps their greys).
struct Halves
{
    bool written = false;
    QColor left;
    QColor right;
};

// A picture of `size` in the fixtures' two colours, held as `pixels` (16-bit, grey, …) and saved
// as `format` ("png", "bmp", "tiff") at `path`. Large ones are written by the image plugins in
// a moment: two flat colours compress to next to nothing.
inline Halves writeHalves(const QString &path, QSize size, const char *format,
                          QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(size, pixels);
    if (image.isNull())
        return {};
    image.fill(rightColour);
    QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), leftColour);
    QImageWriter writer(path, format);
    return {writer.write(image), image.pixelColor(0, 0), image.pixelColor(size.width() - 1, 0)};
}

// A small BMP whose header declares `size`: a reader learns the size from it before decoding
// anything, and gives up on the missing pixels only when it decodes.
inline QByteArray bmpDeclaring(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(leftColour);
    QImageWriter(&buffer, "bmp").write(small);
    // The info header follows the 14-byte file header: its size, then width and height.
    qToLittleEndian(qint32(size.width()), bytes.data() + 18);
    qToLittleEndian(qint32(size.height()), bytes.data() + 22);
    return bytes;
}

} // namespace PhotoFixtures
