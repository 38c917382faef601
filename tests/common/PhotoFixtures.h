#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <array>
#include <cstdlib>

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

// The kind of picture a phone's main camera saves: a baseline JPEG of `size` (both sides a
// multiple of 16), 4:2:0, in the fixtures' two colours, written at `path` as a stream. No bitmap
// of it is ever held: every 8 × 8 block is flat, so it is coded as its average alone, with
// Huffman tables of our own (each average in 4 bits and its difference, each block's end in 1),
// some 2.9 MB for 200 MP. `progressive` writes it as the first scan of a progressive JPEG, which
// holds all there is to a flat block. Whether it was written.
inline bool writeBlockJpeg(const QString &path, QSize size, bool progressive = false)
{
    if (size.width() % 16 || size.height() % 16 || size.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto luma = [](const QColor &c) { return qRound(0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue()); };
    const auto cb = [](const QColor &c) {
        return qRound(128 - 0.168736 * c.red() - 0.331264 * c.green() + 0.5 * c.blue());
    };
    const auto cr = [](const QColor &c) {
        return qRound(128 + 0.5 * c.red() - 0.418688 * c.green() - 0.081312 * c.blue());
    };
    // A block's coefficient is its level less 128, as the DC quantiser is 8.
    const std::array<std::array<int, 2>, 3> levels = {{{luma(leftColour) - 128, luma(rightColour) - 128},
                                                       {cb(leftColour) - 128, cb(rightColour) - 128},
                                                       {cr(leftColour) - 128, cr(rightColour) - 128}}};

    QByteArray header;
    const auto put = [&header](std::initializer_list<int> values) {
        for (const int v : values)
            header.append(char(v));
    };
    put({0xFF, 0xD8});
    put({0xFF, 0xDB, 0x00, 67, 0x00, 8});
    header.append(QByteArray(63, char(1)));
    const int w = size.width(), h = size.height();
    put({0xFF, progressive ? 0xC2 : 0xC0, 0, 17, 8, h >> 8, h & 0xFF, w >> 8, w & 0xFF, 3, 1, 0x22, 0, 2, 0x11, 0, 3,
         0x11, 0});
    // DC: twelve codes of four bits for the difference's bit count 0 to 11. AC: one code, "0",
    // for the end of the block.
    put({0xFF, 0xC4, 0, 3 + 16 + 12, 0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (int category = 0; category < 12; ++category)
        put({category});
    put({0xFF, 0xC4, 0, 3 + 16 + 1, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    put({0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, progressive ? 0 : 63, 0});
    if (file.write(header) != header.size())
        return false;

    QByteArray scan;
    scan.reserve(1 << 20);
    quint32 bits = 0;
    int count = 0;
    const auto pushBits = [&](quint32 value, int length) {
        bits = (bits << length) | (value & ((1u << length) - 1));
        count += length;
        while (count >= 8) {
            const char byte = char((bits >> (count - 8)) & 0xFF);
            scan.append(byte);
            if (byte == char(0xFF))
                scan.append('\0');
            count -= 8;
        }
    };
    std::array<int, 3> previous = {0, 0, 0};
    const auto block = [&](int component, int level) {
        const int difference = level - previous[std::size_t(component)];
        previous[std::size_t(component)] = level;
        int category = 0;
        while ((std::abs(difference) >> category) != 0)
            ++category;
        pushBits(quint32(category), 4);
        if (category > 0)
            pushBits(quint32(difference < 0 ? difference + (1 << category) - 1 : difference), category);
        if (!progressive)
            pushBits(0, 1);
    };
    for (int row = 0; row < h / 16; ++row) {
        for (int column = 0; column < w / 16; ++column) {
            const std::size_t half = column * 16 < w / 2 ? 0 : 1;
            for (int luma = 0; luma < 4; ++luma)
                block(0, levels[0][half]);
            block(1, levels[1][half]);
            block(2, levels[2][half]);
        }
        if (scan.size() > (1 << 20) - 64) {
            if (file.write(scan) != scan.size())
                return false;
            scan.clear();
        }
    }
    if (count > 0)
        pushBits(0x7F, 8 - count);
    scan.append(char(0xFF));
    scan.append(char(0xD9));
    return file.write(scan) == scan.size();
}

// Where writeBlockJpeg()'s frame header starts: after the start of the picture and its
// quantisation table.
inline constexpr qint64 blockJpegFrameAt = 2 + 2 + 67;

// Puts `bytes` into the file at `path` at `offset`, moving on what follows: bytes where a reader
// does not expect them. Whether it was written.
inline bool insertBytes(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset))
        return false;
    const QByteArray rest = file.readAll();
    return file.seek(offset) && file.write(bytes + rest) == bytes.size() + rest.size();
}

// A valid, black, 8-bit RGB TIFF of `size` whose every row is the same PackBits strip, stored
// once: some 100 kB however large it declares itself, while decoding it takes 4 bytes a pixel.
inline QByteArray tiffSharingOneStrip(QSize size)
{
    QByteArray row;
    for (qint64 left = qint64(size.width()) * 3; left > 0; left -= 128) {
        const int run = int(std::min<qint64>(left, 128));
        row.append(char(1 - run));
        row.append('\0');
    }
    const int rows = size.height();
    QByteArray bytes("II*\0", 4);
    const auto u16 = [&bytes](int v) {
        char b[2];
        qToLittleEndian(quint16(v), b);
        bytes.append(b, 2);
    };
    const auto u32 = [&bytes](qint64 v) {
        char b[4];
        qToLittleEndian(quint32(v), b);
        bytes.append(b, 4);
    };
    const int entries = 9;
    const qint64 ifd = 8;
    const qint64 bitsAt = ifd + 2 + entries * 12 + 4;
    const qint64 offsetsAt = bitsAt + 6;
    const qint64 countsAt = offsetsAt + qint64(rows) * 4;
    const qint64 stripAt = countsAt + qint64(rows) * 4;
    u32(ifd);
    u16(entries);
    const auto entry = [&](int tag, int type, qint64 count, qint64 value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) {
            u16(int(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    entry(256, 4, 1, size.width());
    entry(257, 4, 1, rows);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 32773);
    entry(262, 3, 1, 2);
    entry(273, 4, rows, offsetsAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, 1);
    entry(279, 4, rows, countsAt);
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    for (int i = 0; i < rows; ++i)
        u32(stripAt);
    for (int i = 0; i < rows; ++i)
        u32(row.size());
    bytes.append(row);
    return bytes;
}

// A valid, black, 8-bit RGB PNG of `size`, written without ever holding its rows: its pixels are
// all zero bytes, which deflate codes as one literal and then runs of 258 copies of it, some
// 3.7 MB for 200 MP. The decoder must still inflate every row. Whether it was written.
inline bool writeBlackPng(const QString &path, QSize size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || size.isEmpty())
        return false;
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    const auto crc = [&table](const QByteArray &bytes) {
        quint32 c = 0xFFFFFFFFu;
        for (const char byte : bytes)
            c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
        return c ^ 0xFFFFFFFFu;
    };
    const auto bigEndian = [](quint32 value) {
        char b[4];
        qToBigEndian(value, b);
        return QByteArray(b, 4);
    };
    const auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray body = QByteArray(type, 4) + data;
        return bigEndian(quint32(data.size())) + body + bigEndian(crc(body));
    };

    // Each row: the filter byte and three zero bytes a pixel.
    const qint64 zeros = (qint64(size.width()) * 3 + 1) * size.height();
    QByteArray deflated("\x78\x01", 2);
    quint32 bits = 0;
    int count = 0;
    const auto flush = [&] {
        while (count >= 8) {
            deflated.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    const auto putBits = [&](quint32 value, int length) { // least significant bit first
        bits |= value << count;
        count += length;
        flush();
    };
    const auto putCode = [&](quint32 code, int length) { // a Huffman code, its first bit first
        for (int bit = length - 1; bit >= 0; --bit)
            putBits((code >> bit) & 1, 1);
    };
    putBits(1, 1);    // the last block
    putBits(1, 2);    // of fixed codes
    putCode(0x30, 8); // literal 0
    qint64 left = zeros - 1;
    for (; left >= 258; left -= 258) {
        putCode(0xC5, 8); // length 258
        putCode(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        putCode(0x30, 8);
    putCode(0, 7); // end of block
    if (count > 0)
        putBits(0, 8 - count);
    // Adler-32 of zero bytes: its first sum stays 1, its second adds 1 a byte.
    deflated += bigEndian((quint32(zeros % 65521) << 16) | 1);

    QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()));
    header.append(char(8));
    header.append(char(2));
    header.append(QByteArray(3, '\0'));
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) +
                           chunk("IEND", QByteArray());
    return file.write(png) == png.size();
}

} // namespace PhotoFixtures
