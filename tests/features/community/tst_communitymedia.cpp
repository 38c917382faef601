/*
 * Tests a post's images against the signed-in local study service: the grid's cell layout, badges
 * and tooltips, the host check a remote image passes before any fetch, and the full-screen
 * viewer's zoom. Each slot builds PostMedia with the local image helper and hands it, with a
 * FigureSource, to CommunityMediaGrid, CommunityRemoteImage or CommunityMediaViewer.
 * objectRequests counts "/_objects/" paths in the service log, so a slot clears the log first and
 * then compares counts to prove whether a link was fetched. The setUpTest override switches reduce
 * motion off, and AnimationClock's settle drives zoom animations to their end.
 */
#include "app/MediaLinks.h"
#include "app/MediaPictureSource.h"
#include "app/ReduceMotion.h"
#include "common/AnimationClock.h"
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/media/ZoomCanvas.h"
#include "design/text/ClampedText.h"
#include "features/community/CommunityMediaGrid.h"
#include "features/community/CommunityMediaViewer.h"
#include "features/community/CommunityPictures.h"
#include "features/community/CommunityRemoteImage.h"
#include "network/APIClient.h"
#include "network/OrvaneAPI/Community.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Sets only id, url, type and alt; with no url the cell or viewer has nothing to fetch and shows
// its placeholder, which keeps the layout tests off the network.
PostMedia image(const QString &id, std::optional<QString> url = std::nullopt, std::optional<QString> type = {},
                std::optional<QString> alt = {})
{
    PostMedia media;
    media.id = id;
    media.url = std::move(url);
    media.type = std::move(type);
    media.alt = std::move(alt);
    return media;
}

} // namespace

// A post's images: the grid's cells, the gate before any fetch, and the viewer.
class TestCommunityMedia : public SignedInServiceTest
{
    Q_OBJECT

    std::size_t objectRequests()
    {
        // Each log entry whose path starts with "/_objects/" adds one, since the bool from
        // starts_with converts to 0 or 1; an entry without "path" reads as an empty string and
        // adds nothing.
        std::size_t count = 0;
        for (const Json &entry : service->log())
            count += entry.value("path", std::string()).starts_with("/_objects/");
        return count;
    }

    // The seeded post photo, as the feed hands it out.
    PostMedia seededPhoto()
    {
        // Asks the service for 30 recommended posts and returns the first media item of the first
        // post that has any; qFatal ends the run if the seed holds none.
        const std::vector<Post> posts = await(OrvaneAPI::feed(QStringLiteral("recommended"), 30));
        for (const Post &post : posts)
            if (post.media && !post.media->empty())
                return post.media->front();
        qFatal("the seed has a post photo");
    }

    // Only buttons named "communityMediaCell" count, so any other button inside the grid stays out
    // of the cell list.
    static QList<QAbstractButton *> cells(QWidget *grid)
    {
        QList<QAbstractButton *> found;
        for (QAbstractButton *button : grid->findChildren<QAbstractButton *>())
            if (button->objectName() == QStringLiteral("communityMediaCell"))
                found << button;
        return found;
    }

    void setUpTest() override { ReduceMotion::setOn(false); }

private Q_SLOTS:
    // One image fills a 230-high cell across the grid; from two up the cells are 160 high and
    // alternate left and right; five images still give only four cells.
    void cells_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<QList<int>>("columns"); // 0 left, 1 right
        QTest::newRow("one") << 1 << QList<int>{230} << QList<int>{0};
        QTest::newRow("two") << 2 << QList<int>{160, 160} << QList<int>{0, 1};
        QTest::newRow("three") << 3 << QList<int>{160, 160, 160} << QList<int>{0, 1, 0};
        QTest::newRow("five") << 5 << QList<int>{160, 160, 160, 160} << QList<int>{0, 1, 0, 1};
    }
    void cells()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, heights);
        QFETCH(QList<int>, columns);
        std::vector<PostMedia> media;
        for (int index = 0; index < count; ++index)
            media.push_back(
                image(QString::number(index), std::nullopt, std::nullopt, QStringLiteral("图 %1").arg(index)));
        CommunityMediaGrid grid(media, MediaLinks::figureSource());
        // The grid is sized to its own height hint, so the cell heights checked below are the ones
        // the grid asks for at 520 wide.
        grid.resize(520, grid.sizeHint().height());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QList<QAbstractButton *> shown = cells(&grid);
        QCOMPARE(shown.size(), heights.size());
        for (int index = 0; index < shown.size(); ++index) {
            QCOMPARE(shown[index]->height(), heights[index]);
            // A cell counts as in the right column when its x passes a quarter of the width: at
            // 520 wide, x above 130.
            QCOMPARE(shown[index]->x() > grid.width() / 4, columns[index] == 1);
            QVERIFY(showsPlainToolTip(shown[index], QStringLiteral("图 %1").arg(index)));
        }
        if (count == 1)
            QCOMPARE(shown[0]->width(), grid.width());
    }

    // A live photo wears "实况"; an image without alt text says "查看图片".
    void badgeAndTooltip()
    {
        // The second image has an explicitly empty alt, which must still be treated as having no
        // alt text and fall back to "查看图片".
        CommunityMediaGrid grid({image("a", std::nullopt, QStringLiteral("live_photo")),
                                 image("b", std::nullopt, QStringLiteral("image"), QString())},
                                MediaLinks::figureSource());
        const QList<QAbstractButton *> shown = cells(&grid);
        QCOMPARE(shown[0]->findChildren<QWidget *>(QStringLiteral("communityLiveBadge")).size(), 1);
        QStringList badgeTexts;
        for (QLabel *label : shown[0]->findChildren<QLabel *>())
            badgeTexts << label->text();
        QVERIFY(badgeTexts.contains(QStringLiteral("实况")));
        QCOMPARE(shown[1]->findChildren<QWidget *>(QStringLiteral("communityLiveBadge")).size(), 0);
        QVERIFY(showsPlainToolTip(shown[1], QStringLiteral("查看图片")));
        // The accessible name is checked apart from the tooltip; it differs from it even for a
        // plain "image" type.
        QCOMPARE(shown[1]->accessibleName(), QStringLiteral("查看动态图片"));
    }

    // A link off the storage host is never fetched: the placeholder shows and the service hears
    // nothing; the seeded photo on the storage host loads.
    void onlyTheStorageHostIsFetched()
    {
        const PostMedia seeded = seededPhoto();
        MediaPictureSource pictures(APIClient::shared().network());
        FigureSource source = MediaLinks::figureSource();
        source.pictures = &pictures;
        service->clearLog();

        QString elsewhere = *seeded.url;
        elsewhere.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        for (const QString &link :
             {elsewhere, QStringLiteral("https://evil.example/x.png"), QStringLiteral("not a url")}) {
            CommunityRemoteImage refused(link, CommunityRemoteImage::ContentMode::Fill, source);
            // Failed is checked straight after construction, before any turn of the event loop, so
            // the refusal has to happen in the constructor itself.
            QCOMPARE(refused.phase(), RemoteImage::Phase::Failed);
        }
        // The log was cleared just before, so any object request here would come from one of the
        // refused links.
        QCOMPARE(objectRequests(), std::size_t(0));

        CommunityRemoteImage accepted(seeded.url, CommunityRemoteImage::ContentMode::Fill, source);
        // Waits for loading to end within loadLimitMs, then demands Loaded and exactly one object
        // request.
        QTRY_VERIFY_WITH_TIMEOUT(accepted.phase() != RemoteImage::Phase::Loading, loadLimitMs);
        QCOMPARE(accepted.phase(), RemoteImage::Phase::Loaded);
        QCOMPARE(objectRequests(), std::size_t(1));
    }

    // The viewer: big enough, no ± buttons or percentage, Esc closes, and it opens at scale 1
    // every time.
    void viewer()
    {
        QWidget window;
        window.resize(600, 400);
        auto *grid = new CommunityMediaGrid({image("a", std::nullopt, std::nullopt, QStringLiteral("TLC 图"))},
                                            MediaLinks::figureSource(), &window);
        grid->resize(500, 230);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        AnimationClock clock;

        // Opening twice shows that a viewer zoomed to 2.5 and then closed opens again at scale 1.
        for (int opening = 0; opening < 2; ++opening) {
            QTest::mouseClick(cells(grid).front(), Qt::LeftButton);
            // The QPointer turns null when the viewer is destroyed, which lets the QTRY_VERIFY
            // after Esc wait until the viewer is gone.
            QPointer<CommunityMediaViewer> viewer = grid->viewer();
            QVERIFY(viewer);
            QTRY_VERIFY(viewer->isVisible());
            QVERIFY(viewer->width() >= 900 && viewer->height() >= 640);
            QVERIFY(!viewer->canvas()->zoomInButton()->isVisibleTo(viewer));
            QVERIFY(!viewer->canvas()->zoomOutButton()->isVisibleTo(viewer));
            QVERIFY(!viewer->canvas()->percentLabel()->isVisibleTo(viewer));
            QCOMPARE(viewer->canvas()->model().scale(), 1.0);
            QCOMPARE(child<ClampedText>(viewer, "communityViewerCaption")->text(), QStringLiteral("TLC 图"));
            QCOMPARE(viewer->image()->phase(), RemoteImage::Phase::Failed); // no link: the placeholder

            // A double click at the centre sets the model's scale to 2.5 at once; settle then runs
            // the animation out before Esc closes the viewer.
            QTest::mouseDClick(viewer->canvas(), Qt::LeftButton, {}, viewer->canvas()->rect().center());
            QCOMPARE(viewer->canvas()->model().scale(), 2.5);
            clock.settle();
            QTest::keyClick(viewer, Qt::Key_Escape);
            QTRY_VERIFY(!viewer);
        }
    }

    // Under reduce motion a double click settles at once; otherwise the spring carries it.
    void doubleClickFollowsReduceMotion_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced") << true;
    }
    void doubleClickFollowsReduceMotion()
    {
        QFETCH(bool, reduce);
        ReduceMotion::setOn(reduce);
        AnimationClock clock;
        CommunityMediaViewer viewer(image("a"), MediaLinks::figureSource());
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Counts settled emissions: one per double click, whose first argument is true with motion
        // and false under reduce motion.
        QSignalSpy settled(viewer.canvas(), &ZoomCanvas::settled);
        QTest::mouseDClick(viewer.canvas(), Qt::LeftButton, {}, viewer.canvas()->rect().center());
        QCOMPARE(settled.count(), 1);
        QCOMPARE(settled.front().front().toBool(), !reduce);
        // Under reduce motion shownScale is already 2.5; with motion it reaches 2.5 only after
        // clock.settle runs the spring to rest.
        QCOMPARE(viewer.canvas()->shownScale() == 2.5, reduce);
        clock.settle();
        QCOMPARE(viewer.canvas()->shownScale(), 2.5);
        // Switched back off so the reduced row does not carry reduce motion into later tests.
        ReduceMotion::setOn(false);
    }
};

ORVANE_TEST_MAIN(TestCommunityMedia)
#include "tst_communitymedia.moc"
