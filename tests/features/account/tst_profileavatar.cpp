/*
 * Tests the avatar path end to end. The picker reads a chosen file within a byte limit and
 * survives the file shrinking mid-read. The processor turns any decodable picture into a JPEG
 * bounded to 1024 on its longer side, flattening transparency to white, and refuses pictures too
 * large to decode. The pick panel's setup and outcomes are checked too. Fixtures are painted in
 * four coloured quadrants and checked by sampling each quadrant's centre within a colour
 * tolerance, so scaling and JPEG loss do not break the checks. Reading and picking report failures
 * as ProfileAvatarError exceptions, while the processor returns the failure's Kind in its variant.
 */
#include "features/account/ProfileAvatar.h"

#include "common/Await.h"
#include "common/FileCutter.h"
#include "common/PhotoFixtures.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/FilePanel.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

namespace {

using Quadrants = QList<QColor>; // top-left, top-right, bottom-left, bottom-right

// The five colours differ by far more than the 12-step tolerance of nearColour on at least one
// channel, so no quadrant can pass for another.
const QColor red(230, 30, 30), green(40, 190, 60), blue(30, 60, 220), yellow(240, 220, 40), white(255, 255, 255);

// w - w / 2 gives the right and bottom quadrants the leftover pixel, so odd sizes are fully
// covered: a width of 5 splits into 2 and 3.
QImage quadrantImage(QSize size, const Quadrants &colours, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    // The image starts transparent, and Source composition writes each colour as is rather than
    // blending it. That keeps a translucent colour's alpha, such as the 128 of the half-black
    // quadrant, exactly in the pixels.
    image.fill(Qt::transparent);
    const int w = size.width(), h = size.height();
    const std::array<QRect, 4> areas = {QRect(0, 0, w / 2, h / 2), QRect(w / 2, 0, w - w / 2, h / 2),
                                        QRect(0, h / 2, w / 2, h - h / 2), QRect(w / 2, h / 2, w - w / 2, h - h / 2)};
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // colours must hold at least four entries, in the order named by Quadrants.
    for (int i = 0; i < 4; ++i)
        painter.fillRect(areas[i], colours[i]);
    return image;
}

// A quality of -1 leaves the writer's default. A fixture that cannot be encoded ends the run
// through qFatal, because every later comparison would rest on it.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("fixture could not be encoded as %s", format);
    return bytes;
}

// Samples the centre of each quadrant, away from the edges where scaling and JPEG blocks mix
// neighbouring colours.
Quadrants probes(const QImage &image)
{
    const int w = image.width(), h = image.height();
    return {image.pixelColor(w / 4, h / 4), image.pixelColor(3 * w / 4, h / 4), image.pixelColor(w / 4, 3 * h / 4),
            image.pixelColor(3 * w / 4, 3 * h / 4)};
}

bool nearColour(const QColor &a, const QColor &b)
{
    // Only red, green and blue are compared. Alpha is ignored, since the JPEG being checked has
    // none.
    constexpr int tolerance = 12;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Formats colours as (r,g,b) groups for the failure messages of QVERIFY2.
QString describe(const Quadrants &colours)
{
    QStringList names;
    for (const QColor &c : colours)
        names << QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    return names.join(QLatin1Char(' '));
}

using Kind = ProfileAvatarError::Kind;
// The exact texts of the two read failures the rows expect. The first is for a file that cannot be
// opened, the second for content that cannot be an image.
const QString unreadableText = QStringLiteral("无法读取这张图片。请确认文件可以打开，或换一张 JPG、PNG、HEIC 后重试。");
const QString invalidText = QStringLiteral("这张图片无法作为头像，请选择 JPG、PNG、HEIC 或 WebP 图片。");

} // namespace

class TestProfileAvatar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readLimits_data()
    {
        QTest::addColumn<qint64>("size");   // -1: no such file
        QTest::addColumn<QString>("error"); // empty: accepted

        // The byte limit is inclusive. One byte over is reported as an invalid image, not as
        // unreadable, and so is an empty file.
        QTest::newRow("exactly 200 MiB is accepted") << ProfileAvatarPicker::maximumFileBytes << QString();
        QTest::newRow("one byte more is no image") << ProfileAvatarPicker::maximumFileBytes + 1 << invalidText;
        QTest::newRow("empty file is no image") << qint64(0) << invalidText;
        // A missing file is the only row that expects the unreadable kind.
        QTest::newRow("missing file is unreadable") << qint64(-1) << unreadableText;
    }

    void readLimits()
    {
        QFETCH(qint64, size);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        // A size of -1 writes nothing, so the path does not exist when it is read.
        if (size >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // sparse: no disk space taken
        }
        try {
            // The read checks size, not format: an accepted file comes back whole, every byte of
            // its length, even though it holds no picture.
            const QByteArray data = ProfileAvatarPicker::readImageFile(path);
            QVERIFY2(error.isEmpty(), "the file was accepted");
            QCOMPARE(data.size(), size);
        } catch (const ProfileAvatarError &e) {
            QCOMPARE(orvaneMessage(e), error);
            // Text and kind must agree: the invalid-image text goes with InvalidImage, and
            // anything else expects Unreadable.
            QCOMPARE(e.kind(), error == invalidText ? Kind::InvalidImage : Kind::Unreadable);
        }
    }

    // Another program cuts the chosen file to half and lets it grow back, over and over, while it
    // is read: every read ends with the whole file at one of its sizes or as unreadable, and none
    // takes the process down (a mapped copy that meets the cut is a SIGBUS).
    void aFileCutShortWhileReadIsRefusedNotFatal()
    {
        // 8 MiB, so a cut to half leaves 4 MiB and the two accepted sizes are easy to tell apart.
        constexpr qint64 full = 8 * 1024 * 1024;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("changing.jpg"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(full));
        }
        QStringList unexpected;
        {
            // The cutter lives in its own scope and stops before the comparison, so the result is
            // not checked while the file is still changing.
            FileCutter cutter(path, full);
            for (int round = 0; round < 100; ++round) {
                try {
                    // Any length other than full or half means a read returned a mix of two sizes.
                    const qint64 size = ProfileAvatarPicker::readImageFile(path).size();
                    if (size != full && size != full / 2)
                        unexpected << QString::number(size);
                } catch (const ProfileAvatarError &e) {
                    // Any failure other than the unreadable text is collected too. Collecting
                    // instead of failing at once reports every odd outcome of the hundred rounds.
                    if (e.errorDescription() != unreadableText)
                        unexpected << e.errorDescription();
                }
            }
        }
        QCOMPARE(unexpected, QStringList());
    }

    // The avatar is the shared encoder's JPEG at the avatar's bounds: a larger picture comes out
    // at 1024 on its longer side, its transparent areas white.
    void conversion()
    {
        // A 3000×1500 picture, 2:1, must come out at 1024×512. Its quadrants are transparent, red,
        // half-transparent black and transparent.
        const QImage translucent =
            quadrantImage({3000, 1500}, {Qt::transparent, red, QColor(0, 0, 0, 128), Qt::transparent});
        const auto jpeg = ProfileAvatarProcessor::jpeg(encoded(translucent, "png"));
        QVERIFY(std::holds_alternative<QByteArray>(jpeg));
        QImage image;
        QVERIFY(image.loadFromData(std::get<QByteArray>(jpeg), "jpeg"));
        QCOMPARE(image.size(), QSize(1024, 512));
        // Half-transparent black over white gives 255 × (1 − 128/255) = 127 on each channel.
        const Quadrants expected{white, red, QColor(127, 127, 127), white};
        const Quadrants actual = probes(image);
        bool matches = true;
        for (int i = 0; i < 4; ++i)
            matches = matches && nearColour(actual[i], expected[i]);
        QVERIFY2(matches, qPrintable(describe(actual) + QStringLiteral(" expected ") + describe(expected)));

        // Text bytes are refused through the variant's Kind alternative, with no exception thrown.
        const auto refused = ProfileAvatarProcessor::jpeg(QByteArray("not a picture, just notes\n"));
        QVERIFY(std::holds_alternative<ProfileAvatarError::Kind>(refused));
        QCOMPARE(std::get<ProfileAvatarError::Kind>(refused), ProfileAvatarError::Kind::InvalidImage);
    }

    // Large pictures become avatars of 1024 on their longer side, their colours kept: a 200 MP
    // phone JPEG, read scaled, and a 16-bit PNG past the image reader's own limit. One that
    // would have to be decoded whole past the budget is too large, and told so.
    void largePictures_data()
    {
        // The fixture's extension chooses how it is written below.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QSize>("expected"); // invalid: too large
        // 16320×12240 scaled to 1024 on the longer side gives 12240 × 1024 / 16320 = 768.
        QTest::newRow("phone jpeg 200 MP") << QStringLiteral("photo200mp.jpg") << QSize(1024, 768);
        // 5000×3400 scaled gives 3400 × 1024 / 5000 = 696.32, which becomes 696.
        QTest::newRow("16-bit png 17 MP") << QStringLiteral("avatar.png") << QSize(1024, 696);
        // An invalid size marks a row that must be refused with the too-large text, not the
        // invalid-image one.
        QTest::newRow("tiff 200 MP") << QStringLiteral("scan.tiff") << QSize();
        QTest::newRow("bmp past the budget") << QStringLiteral("huge.bmp") << QSize();
    }
    void largePictures()
    {
        QFETCH(QString, fixture);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(fixture);
        // The JPEG and PNG are painted as left and right halves, which the colour probes below
        // rely on. The TIFF and BMP are raw bytes from PhotoFixtures.
        if (fixture.endsWith(QLatin1String(".jpg"))) {
            QVERIFY(PhotoFixtures::writeBlockJpeg(path, {16320, 12240}));
        } else if (fixture.endsWith(QLatin1String(".png"))) {
            QVERIFY(PhotoFixtures::writeHalves(path, {5000, 3400}, "png", QImage::Format_RGBA64).written);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fixture.endsWith(QLatin1String(".tiff")) ? PhotoFixtures::tiffSharingOneStrip({16320, 12240})
                                                                : PhotoFixtures::bmpDeclaring({16384, 8193}));
        }
        // Reading and conversion run in sequence here, as in the application, so the read's byte
        // limit applies before decoding.
        const auto jpeg = ProfileAvatarProcessor::jpeg(ProfileAvatarPicker::readImageFile(path));
        if (!expected.isValid()) {
            QVERIFY(std::holds_alternative<ProfileAvatarError::Kind>(jpeg));
            QCOMPARE(ProfileAvatarError::text(std::get<ProfileAvatarError::Kind>(jpeg)),
                     QStringLiteral("这张图片太大了，无法作为头像，请换一张小一些的图片。"));
            return;
        }
        // An unexpected refusal fails with the refusal's own text, so the cause shows in the log.
        if (const auto *refused = std::get_if<ProfileAvatarError::Kind>(&jpeg))
            QFAIL(qPrintable(ProfileAvatarError::text(*refused)));
        QImage image;
        QVERIFY(image.loadFromData(std::get<QByteArray>(jpeg), "jpeg"));
        QCOMPARE(image.size(), expected);
        // The fixtures are split left and right, so the top and bottom quadrants on each side
        // share one colour.
        const Quadrants expectedColours{PhotoFixtures::leftColour, PhotoFixtures::rightColour,
                                        PhotoFixtures::leftColour, PhotoFixtures::rightColour};
        const Quadrants actual = probes(image);
        bool matches = true;
        for (int i = 0; i < 4; ++i)
            matches = matches && nearColour(actual[i], expectedColours[i]);
        QVERIFY2(matches, qPrintable(describe(actual) + QStringLiteral(" expected ") + describe(expectedColours)));
    }

    void picker_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("error"); // empty: no error

        // A 16-pixel four-colour PNG is enough for rows where the picked bytes are only compared,
        // never decoded.
        const QByteArray png = encoded(quadrantImage({16, 16}, {red, green, blue, yellow}), "png");
        QTest::newRow("chosen file") << "accept" << png << QString();
        // The picker hands back any file it can read. Whether the bytes are a picture is decided
        // later by the processor, so plain text passes here.
        QTest::newRow("text named like a picture passes") << "accept" << QByteArray("notes") << QString();
        QTest::newRow("cancelled") << "reject" << png << QString();
        // An empty file fails the read's size rule and raises the invalid-image text through the
        // task.
        QTest::newRow("empty file") << "accept" << QByteArray() << invalidText;
        // Destroying the parent window under the open panel ends the pick like a cancel: no error
        // and no bytes.
        QTest::newRow("window closed under the panel") << "close parent" << png << QString();
    }

    void picker()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("avatar.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        auto window = std::make_unique<QWidget>();
        // The task opens the panel at once, so the panel can be found and inspected while the task
        // is still waiting.
        auto task = ProfileAvatarPicker::pickImageData(window.get());
        QFileDialog *panel = openPanel();
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("选择头像"));
        QCOMPARE(panel->labelText(QFileDialog::Accept), QStringLiteral("使用"));
        QCOMPARE(panel->fileMode(), QFileDialog::ExistingFile);
        QVERIFY(panel->testOption(QFileDialog::DontUseNativeDialog));
        // The panel must offer eight name filters, use Qt's own dialog rather than the native one,
        // and allow only an existing file.
        QCOMPARE(panel->nameFilters().size(), 8);
        auto *message = panel->findChild<QLabel *>(QLatin1String(FilePanel::messageObjectName));
        QVERIFY(message && message->isVisible());
        // The panel's message label is found by FilePanel's object name and must be visible with
        // the size hint.
        QCOMPARE(message->text(), QStringLiteral("选择一张不超过 8 MB 的 JPG、PNG、HEIC 或 WebP 图片。"));

        if (action == QLatin1String("accept")) {
            panel->selectFile(path);
            static_cast<QDialog *>(panel)->accept(); // QFileDialog hides its override
            QVERIFY(!panel->isVisible());
        } else if (action == QLatin1String("reject")) {
            panel->reject();
        } else {
            // Deleting the window under the panel must end the pick as well.
            window.reset();
        }

        try {
            // await runs the task to its end. A pick that failed rethrows its ProfileAvatarError
            // here.
            const std::optional<QByteArray> picked = await(std::move(task));
            QVERIFY2(error.isEmpty(), "the pick did not fail");
            if (action == QLatin1String("accept")) {
                QVERIFY(picked);
                // An accepted pick returns the file's bytes unchanged.
                QVERIFY(*picked == contents);
            } else {
                QVERIFY(!picked);
            }
        } catch (const ProfileAvatarError &e) {
            QCOMPARE(e.errorDescription(), error);
        }
        // In every case, including the lost parent, the panel must go away.
        QTRY_VERIFY(!openPanel());
    }
};

ORVANE_TEST_MAIN(TestProfileAvatar)
#include "tst_profileavatar.moc"
