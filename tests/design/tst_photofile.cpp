#include "common/PhotoFixtures.h"
#include "common/ResidentMemory.h"
#include "common/TestMain.h"
#include "design/photo/PhotoFile.h"

#include <QFile>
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

} // namespace

// The size a HEIC photo declares decides, before anything is decoded, whether it is: libheif
// decodes a picture whole, so past the cap even the attempt would hold too much.
class TestPhotoFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private Q_SLOTS:
    void heicDeclaredBeyondTheCapIsNotDecoded_data()
    {
        QTest::addColumn<QSize>("declared");
        QTest::newRow("one row over the cap") << QSize(16384, 8193);
        QTest::newRow("300 MP") << QSize(20000, 15000);
    }
    void heicDeclaredBeyondTheCapIsNotDecoded()
    {
        QFETCH(QSize, declared);
        QVERIFY(qint64(declared.width()) * declared.height() > PhotoFile::maxHeifPixels);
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
