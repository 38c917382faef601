/*
 * Drives the compose sheet through its widgets against the local study service and checks how text
 * is counted, which stages publishing shows, what a failed publish keeps, and how photos are
 * imported. Composer builds a window, a feed store on a manual clock, and a sheet whose publish
 * callback forwards to that feed. It also records each publish step the sheet's store reports.
 * Each slot makes its own Composer, fills in text or files and clicks publish. It then compares
 * the service's request log (presign, object puts, complete, posts) with what the sheet, the
 * toasts and the feed show.
 */
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/PhotoFixtures.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/PillToggle.h"
#include "features/community/CommunityPictures.h"
#include "features/community/CommunityStore.h"
#include "features/community/ComposePostSheet.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The sheet over a window, publishing through a real feed store, as the community screen sets
// it up; the stages the publish button showed, in order.
struct Composer
{
    // The initializers depend on declaration order: clock comes before feed and shell before
    // toasts, so both exist before feed(clock) and toasts(shell.toasts()) read them.
    explicit Composer(qint64 imageCap = CommunityImageImporter::maxBytes)
        : feed(clock)
        , toasts(shell.toasts())
    {
        window.resize(900, 700);
        window.show();
        // The callback captures this, so the Composer must outlive the sheet. It passes the
        // sheet's body, visibility and media straight to the feed, and a successful post therefore
        // lands at the front of feed.state(), where the tests look for it.
        ComposePostStore::Publish publish = [this](QString body, QString visibility,
                                                   std::vector<OrvaneAPI::PostMediaBody> media) {
            return feed.publish(body, visibility, media);
        };
        sheet = new ComposePostSheet(std::move(publish), shell.toasts(), &window, imageCap);
        // Closing deletes the sheet and nulls the QPointer, which is what
        // QTRY_VERIFY(!composer.sheet) waits for after a successful publish.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // The window is the connection's context, so the handler dies with the Composer. A step is
        // recorded only while publishing and only if it differs from the last one: three changed
        // signals during "正在发布…" add it once.
        QObject::connect(&sheet->store(), &ComposePostStore::changed, &window, [this] {
            const QString step = sheet->store().publishStep();
            if (sheet->store().isPublishing() && (steps.isEmpty() || steps.last() != step))
                steps << step;
        });
        // The sheet is opened after the connection is made so the first publish stage cannot be
        // missed.
        sheet->open();
    }

    PillButton *publishButton() const { return child<PillButton>(sheet, QStringLiteral("communityComposePublish")); }
    PillButton *photoButton() const { return child<PillButton>(sheet, QStringLiteral("communityComposePhotoButton")); }
    PillTextEditor *editor() const { return child<PillTextEditor>(sheet, QStringLiteral("communityComposeEditor")); }
    // Reads the counter as "count/limit", e.g. "3/10000".
    QString counter() const { return child<QLabel>(sheet, QStringLiteral("communityComposeCounter"))->text(); }
    QString error() const
    {
        auto *line = child<QLabel>(sheet, QStringLiteral("communityComposeError"));
        // isVisibleTo(sheet) checks visibility relative to the sheet only, so a hidden error label
        // reads as empty whether or not it still holds older text.
        return line->isVisibleTo(sheet) ? line->text() : QString();
    }

    QWidget window;
    ManualSleepClock clock;
    CommunityStore feed;
    ShellStore shell;
    ToastLog toasts;
    // Becomes null once the sheet deletes itself on close.
    QPointer<ComposePostSheet> sheet;
    // Consecutive distinct publish steps in the order they appeared.
    QStringList steps;
};

// Concatenates unit the given number of times; zero gives an empty string, and repeated("学", 3)
// gives "学学学".
QString repeated(const QString &unit, int times)
{
    QString text;
    for (int index = 0; index < times; ++index)
        text += unit;
    return text;
}

const QString family = QStringLiteral("👨‍👩‍👧‍👦"); // seven code points, one character

} // namespace

// The compose sheet against the local study service: what can be published, the stages of
// publishing, what every failure keeps, and the photos.
class TestComposePost : public SignedInServiceTest
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Writes a 40×30 noise picture per name into the temporary folder and returns the paths in the
    // order of names. The folder belongs to the test object, so the files outlive each Composer.
    QStringList pictures(const QStringList &names)
    {
        QStringList files;
        for (const QString &name : names)
            files << CommunityPictures::write(QDir(m_folder.path()), name, CommunityPictures::noise(40, 30));
        return files;
    }

    std::size_t calls(const std::string &method, const std::string &path)
    {
        // Counts the requests the service logged for this method and path, across the whole test.
        return service->requestCount(method, path);
    }

    // Puts to the object store, which lies outside the service's API.
    int objectPuts()
    {
        // The whole log is scanned, so in failuresKeepEverything the count covers both the failed
        // and the repeated publish.
        int puts = 0;
        for (const Json &entry : service->log())
            if (entry.at("method") == "PUT" && entry.at("path").get<std::string>().starts_with("/_objects/"))
                ++puts;
        return puts;
    }

private Q_SLOTS:
    // The counter and the button follow the trimmed text as a reader counts it.
    void lengthCountsWhatAReaderSees_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("publishable");
        // Only blanks: trimming leaves nothing, so the counter shows zero and the button is
        // disabled.
        QTest::newRow("blanks only") << QStringLiteral("  \n\t \n") << QStringLiteral("0/10000") << false;
        // The two leading blanks and the trailing newline are trimmed, leaving exactly 10000
        // characters, which is still publishable.
        QTest::newRow("exactly the limit")
            << u"  "_qs + repeated(QStringLiteral("学"), 10000) + u"\n"_qs << QStringLiteral("10000/10000") << true;
        QTest::newRow("one over") << repeated(QStringLiteral("学"), 10001) << QStringLiteral("10001/10000") << false;
        // The family sequence counts as one, then the space and "好" bring it to 3.
        QTest::newRow("an emoji sequence counts once") << family + u" 好"_qs << QStringLiteral("3/10000") << true;
    }

    void lengthCountsWhatAReaderSees()
    {
        QFETCH(QString, text);
        QFETCH(QString, counter);
        QFETCH(bool, publishable);
        Composer composer;
        composer.editor()->setText(text);
        QCOMPARE(composer.counter(), counter);
        QCOMPARE(composer.publishButton()->isEnabled(), publishable);
        // A disabled button is drawn at 0.55 opacity rather than 1.0.
        QCOMPARE(composer.publishButton()->opacity(), publishable ? 1.0 : 0.55);
        // Recomputes over-limit from the counter text: "10001/10000" gives 10001 > characterLimit,
        // so the counter must use the accent colour instead of neutral.
        const bool over = counter.section(u'/', 0, 0).toInt() > ComposePostStore::characterLimit;
        QCOMPARE(child<QLabel>(composer.sheet, QStringLiteral("communityComposeCounter"))
                     ->palette()
                     .color(QPalette::WindowText),
                 over ? Organic::accent700 : Organic::neutral500);
        QCOMPARE(toolTipText(composer.publishButton()), QStringLiteral("发布 (Ctrl+Enter)"));
        QCOMPARE(toolTipText(composer.photoButton()), QStringLiteral("从文件管理器选择图片（最多 4 张）"));
    }

    // 10,000 characters of many code points each reach the service and are taken; Ctrl+Return in
    // the editor publishes and adds no line. Without photos nothing is uploaded.
    void longestTextPublishesWithCtrlReturn()
    {
        Composer composer;
        QVERIFY(QTest::qWaitForWindowActive(composer.sheet));
        // Ten thousand family sequences are far more code units than 10000, yet they count as
        // exactly the limit.
        const QString text = repeated(family, 10000);
        composer.editor()->setText(text);
        // The key goes to the inner editor widget. The unchanged text checked next shows that
        // Ctrl+Return published without inserting a newline.
        QTest::keyClick(composer.editor()->editor(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(composer.editor()->text(), text);
        QTRY_VERIFY(composer.toasts.contains(QStringLiteral("动态已发布")));
        QTRY_VERIFY(!composer.sheet);
        // With no photos the upload stage is skipped: only preparing and publishing appear.
        QCOMPARE(composer.steps, (QStringList{QStringLiteral("正在准备…"), QStringLiteral("正在发布…")}));
        QCOMPARE(calls("POST", "uploads/presign"), std::size_t(0));
        QCOMPARE(calls("POST", "uploads/complete"), std::size_t(0));
        const std::vector<Json> posts = service->requestsTo(QStringLiteral("/api/v1/posts"), "POST");
        QCOMPARE(posts.size(), std::size_t(1));
        // The whole multi-code-point body reaches the service unchanged.
        QCOMPARE(QString::fromStdString(StudyService::bodyOf(posts[0]).at("body").get<std::string>()), text);
        QCOMPARE(composer.feed.state().value()->front().body, text);
    }

    // Publishing takes what was there when it started: a visibility switched meanwhile shows but
    // is not sent, and neither Esc nor "取消" closes the sheet while it runs.
    void publishingTakesTheInputOfItsStart()
    {
        Composer composer;
        QVERIFY(QTest::qWaitForWindowActive(composer.sheet));
        // One photo is imported first so that publishing passes through the upload stage, where it
        // can be held.
        await(composer.sheet->store().importFiles(pictures({QStringLiteral("notes.png")})));
        composer.editor()->setText(QStringLiteral("周末一起复习药理"));
        // Holding presign pauses publishing in its upload stage until release.
        service->hold("POST", "uploads/presign", "presign");
        QTest::mouseClick(composer.publishButton(), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount("presign"), 1);
        QCOMPARE(composer.steps.last(), QStringLiteral("正在上传图片…"));
        // While publishing, the button stays fully opaque and shows loading rather than dimming to
        // 0.55 like a disabled one.
        QCOMPARE(composer.publishButton()->opacity(), 1.0);
        QVERIFY(composer.publishButton()->isLoading());
        auto *followers = child<PillToggle>(composer.sheet, QStringLiteral("communityComposeFollowers"));
        // The toggle still responds during publishing, but the assertion at the end shows its new
        // value is not sent.
        QTest::mouseClick(followers, Qt::LeftButton);
        QVERIFY(followers->isOn());
        // Esc, the cancel button and a direct close() are each tried, and the sheet must still be
        // shown after all three.
        QTest::keyClick(composer.sheet, Qt::Key_Escape);
        QTest::mouseClick(child<PillButton>(composer.sheet, QStringLiteral("communityComposeCancel")), Qt::LeftButton);
        composer.sheet->close();
        QVERIFY(composer.sheet && composer.sheet->isVisible());
        service->release("presign");
        QTRY_VERIFY(!composer.sheet);
        const std::vector<Json> posts = service->requestsTo(QStringLiteral("/api/v1/posts"), "POST");
        QCOMPARE(posts.size(), std::size_t(1));
        // Visibility was captured when publishing started, so "public" is sent even though the
        // followers toggle is now on.
        QCOMPARE(StudyService::bodyOf(posts[0]).at("visibility").get<std::string>(), "public");
    }

    // Every failure of the staged publish stops where it says, names the error and keeps the
    // text and every photo.
    void failuresKeepEverything_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("puts");
        QTest::addColumn<int>("completes");
        // Presign answers two items for three photos, so nothing is put or completed.
        QTest::newRow("presign one item short") << QStringLiteral("presign") << 0 << 0;
        // The second of three puts is refused, leaving two puts and no completion.
        QTest::newRow("second put refused") << QStringLiteral("put") << 2 << 0;
        // All three puts land, but completion confirms two items, so the one completion call
        // fails.
        QTest::newRow("completion one item short") << QStringLiteral("complete") << 3 << 1;
    }

    void failuresKeepEverything()
    {
        QFETCH(QString, fault);
        QFETCH(int, puts);
        QFETCH(int, completes);
        Composer composer;
        await(composer.sheet->store().importFiles(
            pictures({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")})));
        QCOMPARE(composer.sheet->store().photos().size(), std::size_t(3));
        composer.editor()->setText(QStringLiteral("三张实验照片"));
        // Builds one presign item whose upload is a PUT to the given URL with no extra headers.
        const auto item = [](const char *id, const char *key, const char *url) {
            return Json{{"id", id},
                        {"object_key", key},
                        {"upload", Json{{"url", url}, {"method", "PUT"}, {"headers", Json::object()}}}};
        };
        // Only two items for the three attached photos, used to trigger the "presign" fault.
        const Json twoUploads{{"group_id", "g1"},
                              {"purpose", "community_image"},
                              {"items", Json::array({item("o1", "k1", "https://example.invalid/1"),
                                                     item("o2", "k2", "https://example.invalid/2")})}};
        if (fault == QLatin1String("presign"))
            service->answer("POST", "uploads/presign", 200, twoUploads);
        else if (fault == QLatin1String("put")) {
            // The first put lands; the second is refused by the object store.
            service->answer("PUT", "/_objects/*", 200, Json::object());
            service->fail("PUT", "/_objects/*", 403);
        } else
            service->answer(
                "POST", "uploads/complete", 200,
                Json{{"items", Json::array({Json{{"id", "x1"}, {"object_key", "k1"}, {"state", "uploaded"}},
                                            Json{{"id", "x2"}, {"object_key", "k2"}, {"state", "uploaded"}}})},
                     {"total", 2}});
        QTest::mouseClick(composer.publishButton(), Qt::LeftButton);
        QTRY_VERIFY(!composer.sheet->store().isPublishing());
        // Put fails with the object store's 403. The other two faults are 200 answers with too few
        // items, so their message carries 0.
        QCOMPARE(composer.error(), fault == QLatin1String("put") ? QStringLiteral("服务端返回了错误（403）。")
                                                                 : QStringLiteral("服务端返回了错误（0）。"));
        QCOMPARE(objectPuts(), puts);
        QCOMPARE(int(calls("POST", "uploads/complete")), completes);
        QCOMPARE(calls("POST", "posts"), std::size_t(0));
        // A failure keeps the text and all three photos, resets the button title, and leaves the
        // sheet open.
        QCOMPARE(composer.sheet->store().photos().size(), std::size_t(3));
        QCOMPARE(composer.editor()->text(), QStringLiteral("三张实验照片"));
        QCOMPARE(composer.publishButton()->title(), QStringLiteral("发布"));
        QVERIFY(composer.sheet->isVisible());

        // Publishing again starts over: a new presign, all three photos up again, the post.
        QTest::mouseClick(composer.publishButton(), Qt::LeftButton);
        QTRY_VERIFY(composer.toasts.contains(QStringLiteral("动态已发布")));
        QTRY_VERIFY(!composer.sheet);
        // The retry starts from scratch. For the "put" row, that makes 2 presigns, 2 + 3 = 5 puts,
        // 1 completion and the single post.
        QCOMPARE(calls("POST", "uploads/presign"), std::size_t(2));
        QCOMPARE(objectPuts(), puts + 3);
        QCOMPARE(int(calls("POST", "uploads/complete")), completes + 1);
        QCOMPARE(calls("POST", "posts"), std::size_t(1));
        const Json sent = StudyService::bodyOf(service->requestsTo(QStringLiteral("/api/v1/posts"), "POST")[0]);
        // All three photos are attached to the post sent on the retry.
        QCOMPARE(sent.at("media").size(), std::size_t(3));
        QCOMPARE(composer.feed.state().value()->front().body, QStringLiteral("三张实验照片"));
    }

    // A HEIC photo chosen in the panel goes up as a JPEG of at most 2048 pixels: the object the
    // post's photo link serves is one. A 48 MP phone photo needs more to decode than the image
    // reader's allocation limit allows.
    void heicPhotoGoesUpAsJpeg_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QSize>("size");
        // 3000 × 2000 scaled to width 2048 gives 2000 × 2048 / 3000 = 1365.3, i.e. 1365 rows.
        QTest::newRow("3000 × 2000") << CommunityPictures::heicPhoto() << QSize(2048, 1365);
        QTest::newRow("48 MP") << PhotoFixtures::heic48mp() << QSize(2048, 1536);
    }
    void heicPhotoGoesUpAsJpeg()
    {
        QFETCH(QString, photo);
        QFETCH(QSize, size);
        Composer composer;
        QTest::mouseClick(composer.photoButton(), Qt::LeftButton);
        // The photo button opens the panel from the event loop, so the test waits for it to
        // appear.
        QTRY_VERIFY(openPanel());
        QFileDialog *panel = openPanel();
        const QFileInfo heic(photo);
        panel->setDirectory(heic.absolutePath());
        panel->selectFile(heic.fileName());
        static_cast<QDialog *>(panel)->accept(); // QFileDialog hides its override
        // Decoding a large HEIC can be slow, hence the longer load limit.
        QTRY_COMPARE_WITH_TIMEOUT(composer.sheet->store().photos().size(), std::size_t(1), loadLimitMs);
        QCOMPARE(composer.error(), QString());
        composer.editor()->setText(QStringLiteral("实验室的窗外"));
        QTest::mouseClick(composer.publishButton(), Qt::LeftButton);
        QTRY_VERIFY(composer.toasts.contains(QStringLiteral("动态已发布")));

        const std::vector<PostMedia> &media = *composer.feed.state().value()->front().media;
        QCOMPARE(media.size(), std::size_t(1));
        QNetworkAccessManager network;
        // Fetches the stored object through the link the feed's post carries; a missing link
        // becomes an empty URL and fails the fetch.
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(media.front().url.value_or(QString()))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), loadLimitMs);
        const QByteArray stored = reply->readAll();
        reply->deleteLater();
        // The object must begin with the JPEG start-of-image marker, whatever the source format
        // was.
        QVERIFY(stored.startsWith("\xFF\xD8"));
        const QImage image = QImage::fromData(stored, "jpeg");
        QCOMPARE(image.size(), size);
    }

    // A photo's thumbnail is read at the size its frame needs, not at the photo's own, and once:
    // removing another photo keeps the cells of those that stay.
    void thumbnailsAreReadOnceAtTheirSize()
    {
        Composer composer;
        ComposePostStore &store = composer.sheet->store();
        QImage big(1600, 1200, QImage::Format_RGB32);
        big.fill(QColor(40, 120, 90));
        const QStringList files{CommunityPictures::write(QDir(m_folder.path()), QStringLiteral("big.png"), big),
                                pictures({QStringLiteral("small.png")}).front()};
        await(store.importFiles(files));
        QCOMPARE(store.photos().size(), std::size_t(2));
        QList<ComposePhotoCell *> cells = composer.sheet->findChildren<ComposePhotoCell *>();
        QCOMPARE(cells.size(), 2);
        // Pixel ratio is floored at 1, so the frame is never smaller than its logical size.
        const qreal ratio = std::max<qreal>(1, qGuiApp->devicePixelRatio());
        // For example, a 200×160 frame and this 1600×1200 photo allow about 213×160: one side
        // covers exactly and the other overshoots.
        const QSize frame =
            (QSizeF(ComposePhotoCell::thumbnailWidth, ComposePhotoCell::thumbnailHeight) * ratio).toSize();
        const QImage &picture = cells[0]->picture();
        QVERIFY(!picture.isNull());
        // Read to cover the frame with the photo's shape, and no larger.
        QVERIFY2(picture.width() >= frame.width() && picture.height() >= frame.height() &&
                     (picture.width() <= frame.width() + 1 || picture.height() <= frame.height() + 1),
                 qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
        QVERIFY(picture.width() < 1600);
        // QPointer reveals whether the remaining cell was deleted and rebuilt.
        const QPointer<ComposePhotoCell> kept = cells[1];
        // The copied image's cacheKey matches only if the cell keeps the same picture rather than
        // reading it again.
        const QImage keptPicture = kept->picture();

        QTest::mouseClick(cells[0]->removeButton(), Qt::LeftButton);
        QCOMPARE(store.photos().size(), std::size_t(1));
        // Cell removal may complete after the event loop runs, so the count is polled.
        QTRY_COMPARE(composer.sheet->findChildren<ComposePhotoCell *>().size(), 1);
        QCOMPARE(composer.sheet->findChildren<ComposePhotoCell *>().front(), kept.data());
        QVERIFY(kept->picture().cacheKey() == keptPicture.cacheKey());
    }

    // A 200 MP phone photo is attached like any other; a picture too large to decode is named
    // apart from one that cannot be read, and neither is attached.
    void tooLargeIsToldApartFromUnreadable()
    {
        Composer composer;
        ComposePostStore &store = composer.sheet->store();
        const QDir folder(m_folder.path());
        const QString phone = folder.filePath(QStringLiteral("photo200mp.jpg"));
        // 16320 × 12240 has the same 4:3 shape as the 2048 × 1536 result checked below.
        QVERIFY(PhotoFixtures::writeBlockJpeg(phone, {16320, 12240}));
        const QString scan = CommunityPictures::writeBytes(folder, QStringLiteral("scan200mp.tif"),
                                                           PhotoFixtures::tiffSharingOneStrip({16320, 12240}));
        const QString broken = CommunityPictures::writeBytes(folder, QStringLiteral("a.png"), "no");
        // The scan comes first in the batch, yet the message lists the unreadable file before the
        // too-large one.
        await(store.importFiles({scan, phone, broken}));
        QCOMPARE(store.photos().size(), std::size_t(1));
        // The only attached photo is the phone JPEG, stored downscaled.
        QCOMPARE(QImage::fromData(store.photos()[0].data, "jpeg").size(), QSize(2048, 1536));
        QCOMPARE(composer.error(), QStringLiteral("无法读取 a.png，已自动略过。scan200mp.tif "
                                                  "太大了，已自动略过，请换一张小一些的图片。"));
    }

    // Photos and a line about a skipped file take room the sheet did not open with: it grows to
    // them, and every row stays clear of the next.
    void sheetGrowsToItsPhotos()
    {
        Composer composer;
        ComposePostStore &store = composer.sheet->store();
        // The sheet's height before any photo is attached, for comparison after the import.
        const int opened = composer.sheet->height();
        const QString broken = CommunityPictures::writeBytes(QDir(m_folder.path()), QStringLiteral("a.png"), "no");
        QStringList batch{broken};
        batch << pictures({QStringLiteral("b.png"), QStringLiteral("c.png")});
        await(store.importFiles(batch));
        // Polled because the sheet resizes after the import settles.
        QTRY_VERIFY(composer.sheet->height() > opened);
        const auto area = [&composer](const char *name) {
            auto *widget = child<QWidget>(composer.sheet, QString::fromLatin1(name));
            // Maps each widget's origin into sheet coordinates so the rows can be compared in one
            // space.
            return QRect(widget->mapTo(composer.sheet.data(), QPoint(0, 0)), widget->size());
        };
        const QList<QRect> rows = {area("communityComposeEditor"), area("communityComposeEveryone"),
                                   area("communityComposeStrip"), area("communityComposeError"),
                                   area("communityComposePublish")};
        // Strictly less than: adjacent rows may not share even one pixel.
        for (qsizetype i = 1; i < rows.size(); ++i)
            QVERIFY2(rows[i - 1].bottom() < rows[i].top(),
                     qPrintable(QStringLiteral("row %1 ends at %2, row %3 starts at %4")
                                    .arg(i - 1)
                                    .arg(rows[i - 1].bottom())
                                    .arg(i)
                                    .arg(rows[i].top())));
        // The last row must end inside the sheet's height.
        QVERIFY(rows.last().bottom() < composer.sheet->height());
    }

    // A batch is numbered after the photos already there, a failed file keeping its number; the
    // failed names are listed; at four photos the button rests at 0.5 with its own help text.
    void photosNumberAndFill()
    {
        Composer composer;
        ComposePostStore &store = composer.sheet->store();
        await(store.importFiles(pictures({QStringLiteral("first.png")})));
        // The first photo is numbered 1.
        QVERIFY(store.photos()[0].fileName.startsWith(QStringLiteral("orvane-photo-1-")));
        QCOMPARE(composer.photoButton()->title(), QStringLiteral("再加图片"));

        const QString broken = CommunityPictures::writeBytes(QDir(m_folder.path()), QStringLiteral("a.png"), "no");
        QStringList batch{broken};
        batch << pictures({QStringLiteral("b.png"), QStringLiteral("c.png")});
        await(store.importFiles(batch));
        QCOMPARE(store.photos().size(), std::size_t(3));
        // The broken file kept number 2, so b and c became 3 and 4.
        QVERIFY(store.photos()[1].fileName.startsWith(QStringLiteral("orvane-photo-3-")));
        QVERIFY(store.photos()[2].fileName.startsWith(QStringLiteral("orvane-photo-4-")));
        // The name has the same length as the sample, so the part after the number has a fixed
        // width.
        QCOMPARE(store.photos()[1].fileName.size(), QStringLiteral("orvane-photo-3-ABCDEF12.jpg").size());
        QCOMPARE(composer.error(), QStringLiteral("无法读取 a.png，已自动略过。"));
        QVERIFY(composer.photoButton()->isEnabled());

        await(store.importFiles(pictures({QStringLiteral("d.png"), QStringLiteral("e.png")})));
        QCOMPARE(store.photos().size(), std::size_t(4));
        // Only one slot remained: d became number 4 and e was left out. The next line shows no
        // error line is raised for it.
        QVERIFY(store.photos()[3].fileName.startsWith(QStringLiteral("orvane-photo-4-")));
        QCOMPARE(composer.error(), QString());
        QVERIFY(!composer.photoButton()->isEnabled());
        QCOMPARE(composer.photoButton()->opacity(), 0.5);
        QCOMPARE(toolTipText(composer.photoButton()), QStringLiteral("最多 4 张图片"));
        QCOMPARE(composer.sheet->findChildren<ComposePhotoCell *>().size(), 4);

        // Removing any photo below four re-enables the button and restores its usual help text.
        QTest::mouseClick(composer.sheet->findChildren<ComposePhotoCell *>().first()->removeButton(), Qt::LeftButton);
        QCOMPARE(store.photos().size(), std::size_t(3));
        QVERIFY(composer.photoButton()->isEnabled());
        QCOMPARE(toolTipText(composer.photoButton()), QStringLiteral("从文件管理器选择图片（最多 4 张）"));
    }
};

ORVANE_TEST_MAIN(TestComposePost)
#include "tst_composepost.moc"
