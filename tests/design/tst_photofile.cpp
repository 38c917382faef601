#include "common/PhotoFixtures.h"
#include "common/ResidentMemory.h"
#include "common/TestMain.h"
#include "design/photo/PhotoFile.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// The photo with its image-spatial-extent box (the size the file declares for its picture) set
// to `size`; the coded picture is left as it is.
QByteArray declaring(QByteArray heic, const QSize &size)
{
    const qsizetype box = heic.indexOf("ispe");
    if (box < 0 || heic.indexOf("ispe", box + 1) >= 0)
        qFatal("the fixture should have exactly one ispe box");
    // After the box type: four bytes of version and flags, then width and height, big-endian.
    qToBigEndian(quint32(size.width()), heic.data() + box + 8);
    qToBigEndian(quint32(size.height()), heic.data() + box + 12);
    return heic;
}

// What a post's photo is made with.
JpegOptions photoOptions()
{
    JpegOptions options;
    options.maxSide = 2048;
    options.maxBytes = 20 * 1024 * 1024;
    options.qualities = {88};
    return options;
}

// The photo made of `path`, and how far the resident size rose above where it was meanwhile.
struct Measured
{
    std::variant<QByteArray, JpegEncoder::Failure> result;
    qint64 grewKb = 0;
};
Measured measuredPhoto(const QString &path)
{
    if (!ResidentMemory::resetPeak())
        qFatal("the peak resident size cannot be reset");
    const qint64 before = ResidentMemory::statusKb("VmRSS:");
    std::variant<QByteArray, JpegEncoder::Failure> result = PhotoFile::jpeg(path, photoOptions());
    return {std::move(result), ResidentMemory::statusKb("VmHWM:") - before};
}

bool nearFixtureColour(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

} // namespace

// What decoding a picture would take decides, before anything is decoded, whether it is read: a
// decoder that scales while it reads takes a photo of any size, and one that must decode the
// whole picture first takes it only within the budget.
class TestPhotoFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private Q_SLOTS:
    // A 200 MP phone JPEG is read scaled, never whole, also with stray bytes where a marker should
    // come, and comes out at 2048 on its longer side with its two colours, as does an 8-bit colour
    // PNG past the budget. Pictures that must be decoded whole (a progressive JPEG's coefficients,
    // TIFF, BMP, PNG of 16 bits or grey) are read within the budget, then scaled: a 48 MP scan
    // (past the image reader's own limit) comes out at 2048; past the budget they are too large,
    // not unreadable. A small picture keeps its size.
    void picturesWithinTheBudget_data()
    {
        QTest::addColumn<QString>("fixture"); // how the file is made
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QImage::Format>("pixels");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected"); // invalid: too many pixels
        const QImage::Format rgb = QImage::Format_RGB32;
        const QString halves = QStringLiteral("halves");
        QTest::newRow("phone jpeg 200 MP")
            << QStringLiteral("block jpeg") << QByteArray("jpg") << rgb << QSize(16320, 12240) << QSize(2048, 1536);
        QTest::newRow("phone jpeg 200 MP, stray bytes after SOI")
            << QStringLiteral("block jpeg, stray bytes after its start") << QByteArray("jpg") << rgb
            << QSize(16320, 12240) << QSize(2048, 1536);
        QTest::newRow("phone jpeg 200 MP, stray bytes between two segments")
            << QStringLiteral("block jpeg, stray bytes before its frame") << QByteArray("jpg") << rgb
            << QSize(16320, 12240) << QSize(2048, 1536);
        QTest::newRow("progressive jpeg 48 MP")
            << QStringLiteral("progressive jpeg") << QByteArray("jpg") << rgb << QSize(8000, 6000) << QSize(2048, 1536);
        QTest::newRow("progressive jpeg 200 MP")
            << QStringLiteral("progressive jpeg") << QByteArray("jpg") << rgb << QSize(16320, 12240) << QSize();
        QTest::newRow("tiff 48 MP") << halves << QByteArray("tiff") << rgb << QSize(8000, 6000) << QSize(2048, 1536);
        QTest::newRow("tiff 200 MP") << QStringLiteral("shared strip tiff") << QByteArray("tiff") << rgb
                                     << QSize(16320, 12240) << QSize();
        QTest::newRow("bmp 48 MP") << halves << QByteArray("bmp") << rgb << QSize(8000, 6000) << QSize(2048, 1536);
        QTest::newRow("grey png 48 MP") << halves << QByteArray("png") << QImage::Format_Grayscale8 << QSize(8000, 6000)
                                        << QSize(2048, 1536);
        QTest::newRow("16-bit png 17 MP")
            << halves << QByteArray("png") << QImage::Format_RGBA64 << QSize(3400, 5000) << QSize(1393, 2048);
        QTest::newRow("png 48 MP") << halves << QByteArray("png") << rgb << QSize(8000, 6000) << QSize(2048, 1536);
        // Past what decoding it whole may take, but the decoder scales it row by row.
        QTest::newRow("png 136 MP") << QStringLiteral("black png") << QByteArray("png") << rgb << QSize(13600, 10000)
                                    << QSize(2048, 1506);
        QTest::newRow("png small") << halves << QByteArray("png") << rgb << QSize(300, 200) << QSize(300, 200);
        QTest::newRow("bmp past the budget")
            << QStringLiteral("declaring bmp") << QByteArray("bmp") << rgb << QSize(16384, 8193) << QSize();
    }
    void picturesWithinTheBudget()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, format);
        QFETCH(QImage::Format, pixels);
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        const QString path = m_folder.filePath(QStringLiteral("picture.") + QString::fromLatin1(format));
        PhotoFixtures::Halves written{true, PhotoFixtures::leftColour, PhotoFixtures::rightColour};
        if (fixture == QLatin1String("halves")) {
            written = PhotoFixtures::writeHalves(path, size, format.constData(), pixels);
        } else if (fixture == QLatin1String("black png")) {
            written = {PhotoFixtures::writeBlackPng(path, size), Qt::black, Qt::black};
        } else if (fixture.contains(QLatin1String("jpeg"))) {
            written.written =
                PhotoFixtures::writeBlockJpeg(path, size, fixture.startsWith(QLatin1String("progressive")));
            // Bytes where a marker should come, as some programs leave them: the decoder passes
            // over them, a pair that reads as a zero stuffed into coded data too.
            if (fixture.endsWith(QLatin1String("after its start")))
                written.written = written.written && PhotoFixtures::insertBytes(path, 2, QByteArray(2, '\0'));
            else if (fixture.endsWith(QLatin1String("before its frame")))
                written.written = written.written && PhotoFixtures::insertBytes(path, PhotoFixtures::blockJpegFrameAt,
                                                                                QByteArray("\x20\xFF\x00\x20", 4));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray bytes = fixture == QLatin1String("shared strip tiff")
                                         ? PhotoFixtures::tiffSharingOneStrip(size)
                                         : PhotoFixtures::bmpDeclaring(size);
            written.written = file.write(bytes) == bytes.size();
        }
        QVERIFY(written.written);
        const std::variant<QByteArray, JpegEncoder::Failure> result = PhotoFile::jpeg(path, photoOptions());
        QFile::remove(path);
        if (!expected.isValid()) {
            QVERIFY(std::holds_alternative<JpegEncoder::Failure>(result));
            QCOMPARE(std::get<JpegEncoder::Failure>(result), JpegEncoder::Failure::TooManyPixels);
            return;
        }
        if (const auto *failure = std::get_if<JpegEncoder::Failure>(&result))
            QFAIL(*failure == JpegEncoder::Failure::TooManyPixels ? "refused as too large" : "refused as unreadable");
        const QImage image = QImage::fromData(std::get<QByteArray>(result), "jpeg");
        QCOMPARE(image.size(), expected);
        const QColor left = image.pixelColor(expected.width() / 4, expected.height() / 2);
        const QColor right = image.pixelColor(expected.width() * 3 / 4, expected.height() / 2);
        QVERIFY2(nearFixtureColour(left, written.left),
                 qPrintable(left.name() + QStringLiteral(" for ") + written.left.name()));
        QVERIFY2(nearFixtureColour(right, written.right),
                 qPrintable(right.name() + QStringLiteral(" for ") + written.right.name()));
    }

    // The phone JPEG is read in memory that has nothing to do with its 200 MP: the decoder writes
    // it at a quarter of its size, some 50 MB, where whole it would take 800 MB.
    void phoneJpegIsNeverDecodedWhole()
    {
        const QString path = m_folder.filePath(QStringLiteral("photo200mp.jpg"));
        QVERIFY(PhotoFixtures::writeBlockJpeg(path, {16320, 12240}));
        const Measured measured = measuredPhoto(path);
        QFile::remove(path);
        QVERIFY(std::holds_alternative<QByteArray>(measured.result));
        QVERIFY2(measured.grewKb < 128 * 1024, qPrintable(QStringLiteral("peak grew by %1 kB").arg(measured.grewKb)));
    }

    void heicPastTheBudgetIsNotDecoded_data()
    {
        QTest::addColumn<QSize>("declared");
        QTest::newRow("one row past the budget") << QSize(16384, 8193);
        QTest::newRow("300 MP") << QSize(20000, 15000);
    }
    void heicPastTheBudgetIsNotDecoded()
    {
        QFETCH(QSize, declared);
        QVERIFY(qint64(declared.width()) * declared.height() * 4 > JpegEncoder::maxDecodedBytes);
        QFile fixture(PhotoFixtures::heic48mp());
        QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
        const QString path = m_folder.filePath(QStringLiteral("huge.heic"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(declaring(fixture.readAll(), declared));
        file.close();

        const Measured measured = measuredPhoto(path);
        QVERIFY(std::holds_alternative<JpegEncoder::Failure>(measured.result));
        QCOMPARE(std::get<JpegEncoder::Failure>(measured.result), JpegEncoder::Failure::TooManyPixels);
        // Decoding the coded 48 MP picture alone would take some 300 MB.
        QVERIFY2(measured.grewKb < 32 * 1024, qPrintable(QStringLiteral("peak grew by %1 kB").arg(measured.grewKb)));
    }
};

ORVANE_TEST_MAIN(TestPhotoFile)
#include "tst_photofile.moc"
