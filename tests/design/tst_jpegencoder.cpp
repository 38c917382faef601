/*
 * Checks JpegEncoder::encode, which turns image bytes or an image into a JPEG within a longest
 * side, a byte bound and a list of qualities, filling transparent areas with a background colour.
 * Fixtures are built in memory: quadrant images in four colours written through Qt's image
 * writers, a JPEG given an Exif orientation block, and a two-frame GIF assembled byte by byte.
 * Each result is decoded again and probed at the centre of each quadrant with a per-channel
 * tolerance. The quality ladder compares the output with Qt's own JPEG at each quality to show
 * which quality a given size bound picks, and which inputs fail as Unreadable or TooLarge.
 */
#include "common/TestMain.h"
#include "design/media/JpegEncoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <initializer_list>

namespace {

using Quadrants = QList<QColor>; // top-left, top-right, bottom-left, bottom-right
using Failure = JpegEncoder::Failure;

// Colours shared by the fixtures and the expected quadrant lists.
const QColor red(230, 30, 30), green(40, 190, 60), blue(30, 60, 220), yellow(240, 220, 40), white(255, 255, 255);

QImage quadrantImage(QSize size, const Quadrants &colours, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    image.fill(Qt::transparent);
    const int w = size.width(), h = size.height();
    // Right and bottom areas take the odd pixel: for width 65 the left areas are 32 wide and the
    // right ones 33.
    const std::array<QRect, 4> areas = {QRect(0, 0, w / 2, h / 2), QRect(w / 2, 0, w - w / 2, h / 2),
                                        QRect(0, h / 2, w / 2, h - h / 2), QRect(w / 2, h / 2, w - w / 2, h - h / 2)};
    QPainter painter(&image);
    // Source mode writes each colour as given, alpha included, instead of blending it onto the
    // transparent fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < 4; ++i)
        painter.fillRect(areas[i], colours[i]);
    return image;
}

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // -1 leaves the writer at its default quality.
    writer.setQuality(quality);
    // A fixture that cannot be written stops the run, instead of producing a row that tests
    // nothing.
    if (!writer.write(image))
        qFatal("fixture could not be encoded as %s", format);
    return bytes;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    // Each int is truncated to one byte, so values 0 to 255 go in as written.
    for (int v : values)
        out.append(char(v));
    return out;
}

// A JPEG with an Exif block (big-endian TIFF, one IFD entry) carrying the orientation tag.
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    const QByteArray exif =
        QByteArray("Exif", 4) + bytes({0, 0}) + QByteArray("MM", 2) +
        bytes({0x00, 0x2A, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, 0, 0, 0, 0});
    // The APP1 length counts its own two bytes as well as the payload, hence the + 2; it is
    // written big-endian.
    const int length = int(exif.size()) + 2;
    // Inserted right after the two-byte start-of-image marker, ahead of every other segment.
    return jpeg.left(2) + bytes({0xFF, 0xE1, length >> 8, length & 0xFF}) + exif + jpeg.mid(2);
}

// Qt cannot write GIF, so the animation is built by hand: a 4-colour palette and LZW data that
// clears the code table every two pixels, which keeps every code 3 bits wide.
QByteArray gifFrameData(int side, const std::array<int, 4> &quadrantIndices)
{
    QList<int> codes;
    QList<int> pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.append(quadrantIndices[(y >= side / 2 ? 2 : 0) + (x >= side / 2 ? 1 : 0)]);
    // Each pair of pixels is preceded by a clear code; an odd last pixel stands alone before the
    // end code.
    for (qsizetype i = 0; i < pixels.size(); i += 2) {
        codes.append(4); // clear
        codes.append(pixels[i]);
        if (i + 1 < pixels.size())
            codes.append(pixels[i + 1]);
    }
    codes.append(5); // end of information
    QByteArray packed;
    quint32 accumulator = 0;
    int bits = 0;
    for (int code : codes) {
        // Codes are packed least significant bit first: clear, 0, 1 gives 4 | 0<<3 | 1<<6 = 0x44
        // with 9 bits held, so 0x44 is written and one bit carries over.
        accumulator |= quint32(code) << bits;
        bits += 3;
        while (bits >= 8) {
            packed.append(char(accumulator & 0xFF));
            accumulator >>= 8;
            bits -= 8;
        }
    }
    // Flushes the last partial byte; its unused high bits stay zero.
    if (bits > 0)
        packed.append(char(accumulator & 0xFF));

    QByteArray out = bytes({0x21, 0xF9, 4, 0, 10, 0, 0, 0});                             // graphic control, 0.1 s
    // Width and height are little-endian, so side 300 is written as 0x2C, 0x01.
    out += bytes({0x2C, 0, 0, 0, 0, side & 0xFF, side >> 8, side & 0xFF, side >> 8, 0}); // image descriptor
    out += char(2);                                                                      // LZW minimum code size
    // Image data goes out in sub-blocks of at most 255 bytes, each led by its length; the zero
    // after them ends the data.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        out += char(block.size()) + block;
    }
    out += char(0);
    return out;
}

QByteArray twoFrameGif(int side)
{
    QByteArray gif("GIF89a", 6);
    // Logical screen size, little-endian like the frame descriptors.
    gif += bytes({side & 0xFF, side >> 8, side & 0xFF, side >> 8, 0x91, 0, 0});
    // Palette index 0 to 3 is red, green, blue, yellow, the same order as the conversion table's
    // pattern.
    for (const QColor &c : {red, green, blue, yellow})
        gif += bytes({c.red(), c.green(), c.blue()});
    gif += bytes({0x21, 0xFF, 11}) + QByteArray("NETSCAPE2.0", 11) + bytes({3, 1, 0, 0, 0});
    gif += gifFrameData(side, {0, 1, 2, 3});
    // The second frame reverses the quadrants, so a decoder that returned a later frame would fail
    // the colour probes.
    gif += gifFrameData(side, {3, 2, 1, 0});
    // The trailer byte that ends the GIF stream.
    gif += char(0x3B);
    return gif;
}

QImage decoded(const QByteArray &data)
{
    QImage image;
    image.loadFromData(data);
    return image;
}

Quadrants probes(const QImage &image)
{
    const int w = image.width(), h = image.height();
    // Probes at the quarter points, the centre of each quadrant, away from the borders where JPEG
    // blends neighbouring colours.
    return {image.pixelColor(w / 4, h / 4), image.pixelColor(3 * w / 4, h / 4), image.pixelColor(w / 4, 3 * h / 4),
            image.pixelColor(3 * w / 4, 3 * h / 4)};
}

bool nearColour(const QColor &a, const QColor &b)
{
    // Per-channel allowance for JPEG loss; alpha is not compared.
    constexpr int tolerance = 12;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const Quadrants &colours)
{
    QStringList names;
    for (const QColor &c : colours)
        names << QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    return names.join(QLatin1Char(' '));
}

// An opaque, detailed image whose JPEG sizes fall strictly with the quality.
QImage noiseImage(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // Fixed seed, so every run builds the same noise and the reference sizes are reproducible.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return image;
}

// Room enough that the size bound never decides in the conversion table.
constexpr qint64 roomyBytes = 64 * 1024 * 1024;

} // namespace

class TestJpegEncoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conversion_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QSize>("size");        // invalid: no JPEG
        QTest::addColumn<Quadrants>("colours"); // empty: not checked

        const Quadrants pattern = {red, green, blue, yellow};
        // The black quadrant at alpha 128 tests partial coverage: over white it comes out near 127
        // grey, over the blue background near (15, 30, 110), half of (30, 60, 220).
        const QImage translucent =
            quadrantImage({64, 48}, {Qt::transparent, red, QColor(0, 0, 0, 128), Qt::transparent});
        QTest::newRow("transparent areas take a white background")
            << encoded(translucent, "png") << 1024 << white << QSize(64, 48)
            << Quadrants{white, red, QColor(127, 127, 127), white};
        QTest::newRow("transparent areas take another background")
            << encoded(translucent, "png") << 1024 << blue << QSize(64, 48)
            << Quadrants{blue, red, QColor(15, 30, 110), blue};
        QTest::newRow("larger PNG shrinks to the longest side")
            << encoded(quadrantImage({3000, 1500}, pattern), "png") << 1024 << white << QSize(1024, 512) << pattern;
        QTest::newRow("larger JPEG shrinks to the longest side")
            << encoded(quadrantImage({4000, 2000}, pattern, QImage::Format_RGB32), "jpeg", 95) << 1024 << white
            << QSize(1024, 512) << pattern;
        QTest::newRow("another longest side")
            << encoded(quadrantImage({600, 900}, pattern, QImage::Format_RGB32), "jpeg", 95) << 300 << white
            << QSize(200, 300) << pattern;
        QTest::newRow("smaller image is not enlarged")
            << encoded(quadrantImage({300, 200}, pattern, QImage::Format_RGB32), "jpeg", 95) << 1024 << white
            << QSize(300, 200) << pattern;
        QTest::newRow("very thin image keeps one pixel")
            << encoded(quadrantImage({5000, 2}, pattern), "png") << 1024 << white << QSize(1024, 1) << Quadrants{};

        // Stored a quarter turn to the left; orientation 6 asks for a quarter turn right.
        const QImage upright = quadrantImage({1500, 3000}, pattern, QImage::Format_RGB32);
        // Rotated by -90 the stored picture is 3000×1500; orientation 6 turns it back to
        // 1500×3000, which then scales to 512×1024.
        const QByteArray sideways = encoded(upright.transformed(QTransform().rotate(-90)), "jpeg", 95);
        QTest::newRow("sideways photo comes out upright")
            << withExifOrientation(sideways, 6) << 1024 << white << QSize(512, 1024) << pattern;

        QTest::newRow("animated GIF gives its first frame")
            << twoFrameGif(32) << 1024 << white << QSize(32, 32) << pattern;
        QTest::newRow("WebP") << encoded(quadrantImage({64, 64}, pattern), "webp", 100) << 1024 << white
                              << QSize(64, 64) << pattern;
        QTest::newRow("TIFF") << encoded(quadrantImage({64, 64}, pattern), "tiff") << 1024 << white << QSize(64, 64)
                              << pattern;
        QTest::newRow("BMP") << encoded(quadrantImage({64, 64}, pattern), "bmp") << 1024 << white << QSize(64, 64)
                             << pattern;

        const Quadrants wide = {QColor(40, 200, 60), QColor(200, 40, 160), QColor(30, 170, 230), QColor(250, 120, 20)};
        QImage tagged = quadrantImage({64, 64}, wide, QImage::Format_RGB32);
        // The same pixel values are declared Display P3, so they must be converted; the expected
        // quadrants are those values mapped to sRGB by Qt's own transform.
        tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QColorTransform toSRgb = tagged.colorSpace().transformationToColorSpace(QColorSpace::SRgb);
        Quadrants matched;
        for (const QColor &c : wide)
            matched << toSRgb.map(c);
        QTest::newRow("wide-gamut colours are matched to sRGB")
            << encoded(tagged, "png") << 1024 << white << QSize(64, 64) << matched;

        // Each of these inputs must fail as Unreadable: plain text, no bytes, a truncated PNG, and
        // a HEIC header followed by filler.
        QTest::newRow("text with an image name")
            << QByteArray("not a picture, just notes\n") << 1024 << white << QSize() << Quadrants{};
        QTest::newRow("empty bytes") << QByteArray() << 1024 << white << QSize() << Quadrants{};
        QTest::newRow("PNG signature only")
            << encoded(quadrantImage({8, 8}, pattern), "png").left(16) << 1024 << white << QSize() << Quadrants{};
        QTest::newRow("HEIC the plugins cannot read")
            << (bytes({0, 0, 0, 24}) + QByteArray("ftypheic", 8) + bytes({0, 0, 0, 0}) + QByteArray("mif1heic", 8) +
                QByteArray(64, '\x01'))
            << 1024 << white << QSize() << Quadrants{};
    }

    void conversion()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, maxSide);
        QFETCH(QColor, background);
        QFETCH(QSize, size);
        QFETCH(Quadrants, colours);

        // One quality, 88, and a byte bound no result reaches, so only size, orientation and
        // colour decide the row.
        const JpegOptions options{maxSide, roomyBytes, {88}, background};
        const std::variant<QByteArray, Failure> result = JpegEncoder::encode(source, options);
        // An invalid expected size marks a row that must fail as Unreadable.
        if (!size.isValid()) {
            QVERIFY(std::holds_alternative<Failure>(result));
            QCOMPARE(std::get<Failure>(result), Failure::Unreadable);
            return;
        }
        QVERIFY(std::holds_alternative<QByteArray>(result));
        const QByteArray &jpeg = std::get<QByteArray>(result);
        // Every JPEG starts with the start-of-image marker FF D8.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QBuffer buffer;
        buffer.setData(jpeg);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // Upright pixels, so no orientation tag and no profile travel with them.
        QCOMPARE(reader.transformation(), QImageIOHandler::TransformationNone);
        const QImage image = reader.read();
        // Colours must arrive already in sRGB, so a tagged space other than sRGB fails the row.
        QVERIFY(!image.colorSpace().isValid() || image.colorSpace() == QColorSpace(QColorSpace::SRgb));
        QCOMPARE(image.size(), size);
        if (colours.isEmpty())
            return;
        const Quadrants actual = probes(image);
        bool matches = true;
        for (int i = 0; i < 4; ++i)
            matches = matches && nearColour(actual[i], colours[i]);
        QVERIFY2(matches, qPrintable(describe(actual) + QStringLiteral(" expected ") + describe(colours)));
    }

    // A picture the JPEG writer refuses (wider than any JPEG may be) gives nothing usable at any
    // quality: unreadable, not too large.
    void writerRefusalIsUnreadable()
    {
        // 70000 is beyond the 65535 a JPEG frame header can hold for a width.
        QImage wide(70000, 1, QImage::Format_RGB32);
        wide.fill(red);
        // A longest side of 70000 keeps the width from being scaled down, and with two qualities
        // the refusal at each one must still read as Unreadable, not TooLarge.
        const JpegOptions options{70000, roomyBytes, {88, 74}, white};
        // This call passes an already decoded QImage instead of encoded bytes.
        const std::variant<QByteArray, Failure> result = JpegEncoder::encode(wide, options);
        QVERIFY(std::holds_alternative<Failure>(result));
        QCOMPARE(std::get<Failure>(result), Failure::Unreadable);
    }

    // The size bound is set from reference encodings of the same picture at each quality.
    void qualityLadder_data()
    {
        QTest::addColumn<int>("boundQuality"); // index of the quality whose size sets the bound
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected"); // index of the quality returned; -1: too large

        QTest::newRow("first quality fitting exactly is kept") << 0 << 0 << 0;
        QTest::newRow("one byte under the first falls to the second") << 0 << -1 << 1;
        QTest::newRow("last quality fitting exactly is kept") << 3 << 0 << 3;
        QTest::newRow("nothing fits") << 3 << -1 << -1;
    }

    void qualityLadder()
    {
        QFETCH(int, boundQuality);
        QFETCH(int, offset);
        QFETCH(int, expected);

        const QList<int> qualities{88, 74, 60, 46};
        // Random noise compresses poorly, so each lower quality gives a clearly smaller file.
        const QByteArray source = encoded(noiseImage(512), "png");
        std::array<QByteArray, 4> reference;
        for (int i = 0; i < 4; ++i)
            reference[i] = encoded(decoded(source).convertToFormat(QImage::Format_RGB32), "jpeg", qualities[i]);
        // The rows rely on strictly falling sizes; otherwise "one byte under" could skip past a
        // quality or land on the wrong one.
        for (int i = 1; i < 4; ++i)
            QVERIFY(reference[i].size() < reference[i - 1].size());

        // The bound is the reference size at boundQuality plus offset: in the second row it is one
        // byte under quality 88's size, which rejects 88, and 74, being smaller, fits.
        const JpegOptions options{1024, reference[boundQuality].size() + offset, qualities, white};
        const std::variant<QByteArray, Failure> result = JpegEncoder::encode(source, options);
        if (expected < 0) {
            QVERIFY(std::holds_alternative<Failure>(result));
            // When even the last quality is over the bound, the result is TooLarge, distinct from
            // Unreadable.
            QCOMPARE(std::get<Failure>(result), Failure::TooLarge);
            return;
        }
        QVERIFY(std::holds_alternative<QByteArray>(result));
        // Byte equality with one reference shows exactly which quality was chosen.
        QVERIFY(std::get<QByteArray>(result) == reference[expected]);
    }
};

ORVANE_TEST_MAIN(TestJpegEncoder)
#include "tst_jpegencoder.moc"
