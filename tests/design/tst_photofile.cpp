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

bool nearFixtureColour(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

} // namespace

// The size a photo declares decides, before anything is decoded, whether it is: a picture is
// read within one budget of pixels whatever its format, and past the cap even the attempt would
// hold too much.
class TestPhotoFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private Q_SLOTS:
    // Pictures whose decoder cannot scale while it reads are decoded whole within the budget,
    // then scaled: a 48 MP scan (past the image reader's own limit) comes out at 2048 on its
    // longer side with its two colours, as a 16-bit PNG and one the decoder scales as it reads
    // do; a small picture keeps its size. One that declares more pixels than the cap is
    // unreadable.
    void otherFormatsWithinTheBudget_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QImage::Format>("pixels");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected"); // invalid: unreadable
        const QImage::Format rgb = QImage::Format_RGB32;
        QTest::newRow("tiff 48 MP") << QByteArray("tiff") << rgb << QSize(8000, 6000) << QSize(2048, 1536);
        QTest::newRow("bmp 48 MP") << QByteArray("bmp") << rgb << QSize(8000, 6000) << QSize(2048, 1536);
        QTest::newRow("grey png 48 MP") << QByteArray("png") << QImage::Format_Grayscale8 << QSize(8000, 6000)
                                        << QSize(2048, 1536);
        QTest::newRow("16-bit png 17 MP")
            << QByteArray("png") << QImage::Format_RGBA64 << QSize(3400, 5000) << QSize(1393, 2048);
        QTest::newRow("png 48 MP") << QByteArray("png") << rgb << QSize(8000, 6000) << QSize(2048, 1536);
        QTest::newRow("png small") << QByteArray("png") << rgb << QSize(300, 200) << QSize(300, 200);
        QTest::newRow("bmp beyond the cap") << QByteArray("bmp") << rgb << QSize(16384, 8193) << QSize();
    }
    void otherFormatsWithinTheBudget()
    {
        QFETCH(QByteArray, format);
        QFETCH(QImage::Format, pixels);
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        const QString path = m_folder.filePath(QStringLiteral("picture.") + QString::fromLatin1(format));
        PhotoFixtures::Halves written;
        if (expected.isValid()) {
            written = PhotoFixtures::writeHalves(path, size, format.constData(), pixels);
            QVERIFY(written.written);
        } else {
            QVERIFY(qint64(size.width()) * size.height() > JpegEncoder::maxPixels);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(PhotoFixtures::bmpDeclaring(size));
        }
        JpegOptions options;
        options.maxSide = 2048;
        options.maxBytes = 20 * 1024 * 1024;
        options.qualities = {88};
        const std::variant<QByteArray, JpegEncoder::Failure> result = PhotoFile::jpeg(path, options);
        QFile::remove(path);
        if (!expected.isValid()) {
            QVERIFY(std::holds_alternative<JpegEncoder::Failure>(result));
            QCOMPARE(std::get<JpegEncoder::Failure>(result), JpegEncoder::Failure::Unreadable);
            return;
        }
        QVERIFY2(std::holds_alternative<QByteArray>(result), "refused as unreadable");
        const QImage image = QImage::fromData(std::get<QByteArray>(result), "jpeg");
        QCOMPARE(image.size(), expected);
        const QColor left = image.pixelColor(expected.width() / 4, expected.height() / 2);
        const QColor right = image.pixelColor(expected.width() * 3 / 4, expected.height() / 2);
        QVERIFY2(nearFixtureColour(left, written.left),
                 qPrintable(left.name() + QStringLiteral(" for ") + written.left.name()));
        QVERIFY2(nearFixtureColour(right, written.right),
                 qPrintable(right.name() + QStringLiteral(" for ") + written.right.name()));
    }

    void heicDeclaredBeyondTheCapIsNotDecoded_data()
    {
        QTest::addColumn<QSize>("declared");
        QTest::newRow("one row over the cap") << QSize(16384, 8193);
        QTest::newRow("300 MP") << QSize(20000, 15000);
    }
    void heicDeclaredBeyondTheCapIsNotDecoded()
    {
        QFETCH(QSize, declared);
        QVERIFY(qint64(declared.width()) * declared.height() > JpegEncoder::maxPixels);
        QFile fixture(PhotoFixtures::heic48mp());
        QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
        const QString path = m_folder.filePath(QStringLiteral("huge.heic"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(declaring(fixture.readAll(), declared));
        file.close();

        JpegOptions options;
        options.maxSide = 2048;
        options.maxBytes = 20 * 1024 * 1024;
        options.qualities = {88};
        QVERIFY(ResidentMemory::resetPeak());
        const qint64 before = ResidentMemory::statusKb("VmRSS:");
        const std::variant<QByteArray, JpegEncoder::Failure> result = PhotoFile::jpeg(path, options);
        const qint64 grewKb = ResidentMemory::statusKb("VmHWM:") - before;
        QVERIFY(std::holds_alternative<JpegEncoder::Failure>(result));
        QCOMPARE(std::get<JpegEncoder::Failure>(result), JpegEncoder::Failure::Unreadable);
        // Decoding the coded 48 MP picture alone would take some 300 MB.
        QVERIFY2(grewKb < 32 * 1024, qPrintable(QStringLiteral("peak grew by %1 kB").arg(grewKb)));
    }
};

ORVANE_TEST_MAIN(TestPhotoFile)
#include "tst_photofile.moc"
