#include "common/Await.h"
#include "common/PhotoFixtures.h"
#include "common/ResidentMemory.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/FilePanel.h"
#include "design/media/JpegEncoder.h"
#include "features/community/CommunityImageImporter.h"
#include "features/community/CommunityPictures.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Result = std::variant<QByteArray, CommunityImageImportError>;

// The JPEG of `file` at one quality alone, as the importer's ladder would write it.
qint64 sizeAt(const QString &file, int quality)
{
    QFile source(file);
    source.open(QIODevice::ReadOnly);
    JpegOptions options;
    options.maxSide = CommunityImageImporter::maxSide;
    options.maxBytes = std::numeric_limits<qint64>::max();
    options.qualities = {quality};
    return std::get<QByteArray>(JpegEncoder::encode(source.readAll(), options)).size();
}

bool nearColour(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

} // namespace

// The importer: the byte cap and the quality ladder, the size and ground of the JPEG, and the
// panel that asks for as many pictures as still fit.
class TestCommunityImporter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private Q_SLOTS:
    // Exactly the cap passes at the first quality; one byte less tries the next; under the last
    // quality's size nothing fits. The cap is a parameter so the test can make it small.
    void capWalksTheQualityLadder_data()
    {
        QTest::addColumn<int>("capQuality"); // the cap is this quality's size …
        QTest::addColumn<int>("shortBy");    // … minus this many bytes
        QTest::addColumn<int>("expectedQuality");
        QTest::newRow("exactly the cap") << 86 << 0 << 86;
        QTest::newRow("one byte over") << 86 << 1 << 76;
        QTest::newRow("the last quality fits") << 38 << 0 << 38;
        QTest::newRow("nothing fits") << 38 << 1 << 0;
    }

    void capWalksTheQualityLadder()
    {
        QFETCH(int, capQuality);
        QFETCH(int, shortBy);
        QFETCH(int, expectedQuality);
        const QString file = CommunityPictures::write(QDir(m_folder.path()), QStringLiteral("noise.png"),
                                                      CommunityPictures::noise(320, 240));
        const qint64 cap = sizeAt(file, capQuality) - shortBy;
        const Result result = CommunityImageImporter::jpeg(file, cap);
        if (expectedQuality == 0) {
            QCOMPARE(std::get<CommunityImageImportError>(result), CommunityImageImportError::TooLarge);
            QCOMPARE(communityImageImportText(CommunityImageImportError::TooLarge),
                     QStringLiteral("图片超过 20 MB，压缩后仍然太大。"));
            return;
        }
        QVERIFY(std::holds_alternative<QByteArray>(result));
        QCOMPARE(std::get<QByteArray>(result).size(), sizeAt(file, expectedQuality));
        QVERIFY(std::get<QByteArray>(result).size() <= cap);
    }

    // A big photo comes down to 2048 on its longer side; transparency turns white; a text file
    // named .jpg cannot be read.
    void sizeGroundAndUnreadable()
    {
        const QDir folder(m_folder.path());
        const QString big =
            CommunityPictures::write(folder, QStringLiteral("big.png"), QImage(4000, 3000, QImage::Format_RGB32));
        const QImage scaled = QImage::fromData(std::get<QByteArray>(CommunityImageImporter::jpeg(big)));
        QCOMPARE(scaled.size(), QSize(2048, 1536));

        QImage clear(64, 64, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x)
                clear.setPixelColor(x, y, Qt::black);
        const QString see = CommunityPictures::write(folder, QStringLiteral("clear.png"), clear);
        const QImage flat = QImage::fromData(std::get<QByteArray>(CommunityImageImporter::jpeg(see)));
        const QColor ground = flat.pixelColor(56, 32);
        QVERIFY2(ground.red() > 245 && ground.green() > 245 && ground.blue() > 245, qPrintable(ground.name()));
        QVERIFY(flat.pixelColor(8, 32).red() < 20);

        const QString text = CommunityPictures::writeBytes(folder, QStringLiteral("notes.jpg"), "not a picture");
        QCOMPARE(std::get<CommunityImageImportError>(CommunityImageImporter::jpeg(text)),
                 CommunityImageImportError::Unreadable);
    }

    // A file of the byte cap and one more, named as a JPEG but holding nothing (sparse): refused
    // as unreadable after a glance at its start, never held in memory.
    void bigFileIsNotReadWhole()
    {
        const qint64 size = CommunityImageImporter::maxBytes + 1;
        const QString path = QDir(m_folder.path()).filePath(QStringLiteral("big.jpg"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(size));
        big.close();
        QVERIFY(ResidentMemory::resetPeak());
        const qint64 before = ResidentMemory::statusKb("VmRSS:");
        const Result result = CommunityImageImporter::jpeg(path);
        const qint64 grewKb = ResidentMemory::statusKb("VmHWM:") - before;
        QVERIFY(std::holds_alternative<CommunityImageImportError>(result));
        QCOMPARE(std::get<CommunityImageImportError>(result), CommunityImageImportError::Unreadable);
        // Reading it whole would hold all of it at once; a glance holds next to nothing (the image
        // plugins, loaded on the first look, take a few MB).
        QVERIFY2(grewKb * 1024 < size / 2, qPrintable(QStringLiteral("peak grew by %1 kB").arg(grewKb)));
    }

    // A 48 MP TIFF scan, past the image reader's own limit, and a 200 MP phone JPEG, read scaled,
    // come down to 2048 like any photo; a picture that would have to be decoded whole past the
    // budget is too large, not unreadable.
    void largeScansAndTheBudget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("tiff 48 MP") << QStringLiteral("scan.tiff") << true;
        QTest::newRow("phone jpeg 200 MP") << QStringLiteral("photo200mp.jpg") << true;
        QTest::newRow("tiff 200 MP") << QStringLiteral("scan200mp.tif") << false;
        QTest::newRow("bmp past the budget") << QStringLiteral("huge.bmp") << false;
    }
    void largeScansAndTheBudget()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        const QDir folder(m_folder.path());
        const QString file = folder.filePath(name);
        if (name == QLatin1String("scan.tiff"))
            QVERIFY(PhotoFixtures::writeHalves(file, {8000, 6000}, "tiff").written);
        else if (name.endsWith(QLatin1String(".jpg")))
            QVERIFY(PhotoFixtures::writeBlockJpeg(file, {16320, 12240}));
        else
            CommunityPictures::writeBytes(folder, name,
                                          name.endsWith(QLatin1String(".tif"))
                                              ? PhotoFixtures::tiffSharingOneStrip({16320, 12240})
                                              : PhotoFixtures::bmpDeclaring({16384, 8193}));
        const Result result = CommunityImageImporter::jpeg(file);
        QFile::remove(file);
        if (!taken) {
            QVERIFY(std::holds_alternative<CommunityImageImportError>(result));
            QCOMPARE(std::get<CommunityImageImportError>(result), CommunityImageImportError::TooManyPixels);
            QCOMPARE(communityImageImportText(CommunityImageImportError::TooManyPixels),
                     QStringLiteral("图片太大，请换一张小一些的。"));
            return;
        }
        if (const auto *refused = std::get_if<CommunityImageImportError>(&result))
            QFAIL(qPrintable(communityImageImportText(*refused)));
        const QImage image = QImage::fromData(std::get<QByteArray>(result), "jpeg");
        QCOMPARE(image.size(), QSize(2048, 1536));
        const QColor left = image.pixelColor(512, 768);
        const QColor right = image.pixelColor(1536, 768);
        QVERIFY2(nearColour(left, PhotoFixtures::leftColour), qPrintable(left.name()));
        QVERIFY2(nearColour(right, PhotoFixtures::rightColour), qPrintable(right.name()));
    }

    // A HEIC photo is decoded and goes the way of the others: 2048 on its longer side, upright
    // (red left, blue right). One cut short is unreadable.
    void heicPhotos_data()
    {
        QTest::addColumn<bool>("cutShort");
        QTest::addColumn<QSize>("size"); // invalid: unreadable
        QTest::newRow("whole") << false << QSize(2048, 1365);
        QTest::newRow("cut short") << true << QSize();
    }

    void heicPhotos()
    {
        QFETCH(bool, cutShort);
        QFETCH(QSize, size);
        QFile fixture(CommunityPictures::heicPhoto());
        QVERIFY2(fixture.open(QIODevice::ReadOnly), qPrintable(fixture.fileName()));
        QByteArray bytes = fixture.readAll();
        if (cutShort)
            bytes.truncate(bytes.size() / 2);
        const QString file = CommunityPictures::writeBytes(QDir(m_folder.path()), QStringLiteral("photo.heic"), bytes);
        const Result result = CommunityImageImporter::jpeg(file);
        if (!size.isValid()) {
            QVERIFY(std::holds_alternative<CommunityImageImportError>(result));
            QCOMPARE(std::get<CommunityImageImportError>(result), CommunityImageImportError::Unreadable);
            return;
        }
        QVERIFY(std::holds_alternative<QByteArray>(result));
        const QByteArray &jpeg = std::get<QByteArray>(result);
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        const QImage image = QImage::fromData(jpeg, "jpeg");
        QCOMPARE(image.size(), size);
        const QColor left = image.pixelColor(size.width() / 4, size.height() / 2);
        const QColor right = image.pixelColor(size.width() * 3 / 4, size.height() / 2);
        QVERIFY2(nearColour(left, QColor(0xd0, 0x30, 0x20)), qPrintable(left.name()));
        QVERIFY2(nearColour(right, QColor(0x20, 0x40, 0xc0)), qPrintable(right.name()));
    }

    // One more photo: one file and the singular line; three: several files, the plural line, and
    // of five chosen only the first three come back. A limit below 1 shows no panel.
    void panelAsksForWhatFits_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("returned");
        QTest::newRow("one") << 1 << QStringLiteral("还可以添加 1 张图片") << 1 << 1;
        QTest::newRow("three of five") << 3 << QStringLiteral("最多还可以添加 3 张图片") << 5 << 3;
    }

    void panelAsksForWhatFits()
    {
        QFETCH(int, limit);
        QFETCH(QString, message);
        QFETCH(int, chosen);
        QFETCH(int, returned);
        const QDir folder(m_folder.path());
        QStringList names;
        for (int index = 0; index < chosen; ++index) {
            names << QStringLiteral("p%1.png").arg(index);
            CommunityPictures::write(folder, names.last(), CommunityPictures::noise(8, 8));
        }
        QCoro::Task<QStringList> task = CommunityImageImporter::pickImageFiles(nullptr, limit);
        QTRY_VERIFY(openPanel());
        QFileDialog *panel = openPanel();
        QCOMPARE(panel->windowTitle(), QStringLiteral("添加图片"));
        QCOMPARE(panel->labelText(QFileDialog::Accept), QStringLiteral("添加"));
        QCOMPARE(panel->fileMode(), limit == 1 ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
        auto *line = panel->findChild<QLabel *>(QLatin1String(FilePanel::messageObjectName));
        QVERIFY(line);
        QCOMPARE(line->text(), message);
        panel->setDirectory(folder);
        QStringList quoted;
        for (const QString &name : names)
            quoted << u'"' + name + u'"';
        panel->selectFile(chosen == 1 ? names.first() : quoted.join(u' '));
        static_cast<QDialog *>(panel)->accept(); // QFileDialog hides its override
        const QStringList files = await(std::move(task));
        QCOMPARE(files.size(), returned);
        for (int index = 0; index < returned; ++index)
            QCOMPARE(QFileInfo(files[index]).fileName(), names[index]);

        const QStringList none = await(CommunityImageImporter::pickImageFiles(nullptr, 0));
        QVERIFY(none.isEmpty());
        QVERIFY(!openPanel());
    }
};

ORVANE_TEST_MAIN(TestCommunityImporter)
#include "tst_communityimporter.moc"
