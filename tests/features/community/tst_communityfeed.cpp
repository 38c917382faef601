#include "app/MediaLinks.h"
#include "app/MediaPictureSource.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/PillButton.h"
#include "features/community/CommunityFeedColumn.h"
#include "features/community/CommunityMediaGrid.h"
#include "features/community/CommunityPictures.h"
#include "features/community/CommunityRail.h"
#include "features/community/CommunityRemoteImage.h"
#include "features/community/CommunityStore.h"
#include "network/APIClient.h"
#include "network/OrvaneAPI/Community.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTest>

namespace {

// The feed and the rail side by side, as a screen hosts them.
struct FeedBeside
{
    explicit FeedBeside(SleepClock &clock, const FigureSource &media)
        : store(clock)
    {
        auto *row = new QHBoxLayout(&window);
        row->setSpacing(26);
        feed = new CommunityFeedColumn(store, {}, media);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(feed);
        row->addWidget(scroll, 1);
        rail = new CommunityRail(store);
        row->addWidget(rail, 0, Qt::AlignTop);
        QObject::connect(&store, &CommunityStore::changed, feed, [this] { feed->render(); });
        window.resize(1100, 900);
    }

    QWidget window;
    CommunityStore store;
    CommunityFeedColumn *feed;
    CommunityRail *rail;
};

} // namespace

// The community's feed end to end, offscreen against the local study service: the page, its
// cards with photos, tags and actions beside the rail, a like and a follow.
class TestCommunityFeed : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void feedBesideTheRail()
    {
        ManualSleepClock clock;
        MediaPictureSource pictures(APIClient::shared().network());
        FigureSource media = MediaLinks::figureSource();
        media.pictures = &pictures;
        FeedBeside screen(clock, media);
        screen.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
        screen.store.run(CommunityMode::Recommended);
        QTRY_VERIFY(screen.store.state().isLoaded());
        QTRY_VERIFY(screen.store.people().isLoaded());

        const std::vector<Json> asked = service->requestsTo(QStringLiteral("/api/v1/feed"), "GET");
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(asked[0].value("query", std::string())),
                 QStringLiteral("mode=recommended&limit=30"));

        // One card per post, with the seeded photo loaded, the tags as chips and the actions.
        const std::vector<Post> posts = *screen.store.state().value();
        // The cards come a few at a time, each step a turn of the event loop.
        QTRY_COMPARE(screen.feed->count(), int(posts.size()));
        QVERIFY(!screen.feed->isBuilding());
        const auto withPhoto = std::find_if(posts.begin(), posts.end(), [](const Post &post) {
            return post.media && !post.media->empty() && !post.tags().empty();
        });
        QVERIFY(withPhoto != posts.end());
        CommunityPostCard *card = screen.feed->card(withPhoto->id);
        QVERIFY(card);
        QVERIFY(named<CommunityMediaGrid>(card, QStringLiteral("communityMediaGrid")));
        const QList<CommunityRemoteImage *> images = card->findChildren<CommunityRemoteImage *>();
        QCOMPARE(images.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(images.front()->phase() == RemoteImage::Phase::Loaded, loadLimitMs);
        QCOMPARE(card->findChildren<CommunityTagChip *>().size(), int(withPhoto->tags().size()));
        QVERIFY(named<PostActionButton>(card, QStringLiteral("communityLikeButton")));
        // The rail stands beside the feed, its hot tags drawn from the page.
        QVERIFY(screen.rail->x() > screen.feed->mapTo(&screen.window, QPoint(0, 0)).x() + 300);
        QVERIFY(!screen.rail->hotTags()->findChildren<HotTagPill *>().isEmpty());

        // A like posts posts/{id}/likes and the card shows the service's count.
        const auto unliked =
            std::find_if(posts.begin(), posts.end(), [](const Post &post) { return !post.viewer.liked; });
        QVERIFY(unliked != posts.end());
        const Post liked = *unliked;
        auto *like = child<PostActionButton>(screen.feed->card(liked.id), "communityLikeButton");
        QTest::mouseClick(like, Qt::LeftButton);
        QCOMPARE(like->count(), std::optional<qint64>(liked.counts.likes + 1));
        QTRY_VERIFY(!screen.store.isInteracting(liked.id, QStringLiteral("likes")));
        QCOMPARE(service->requestCount("POST", "posts/" + liked.id.toStdString() + "/likes"), std::size_t(1));
        const Post answered = await(OrvaneAPI::post(liked.id));
        QCOMPARE(like->count(), std::optional<qint64>(answered.counts.likes));
        QCOMPARE(like->toolTip(), QStringLiteral("取消喜欢"));

        // A follow posts users/{id}/follow and the button then reads "已关注".
        const CommunityPerson person = screen.store.people().value()->front();
        const auto firstFollowButton = [&] {
            const QList<PersonRow *> rows = screen.rail->people()->findChildren<PersonRow *>();
            return rows.isEmpty() ? nullptr : rows.front()->followButton();
        };
        PillButton *follow = firstFollowButton();
        QVERIFY(follow);
        QCOMPARE(follow->title(), QStringLiteral("关注"));
        follow->click(); // the rail may reach below the window: a click at its place could land elsewhere
        QTRY_VERIFY(screen.store.followPending().isEmpty());
        QCOMPARE(service->requestCount("POST", "users/" + person.id.toStdString() + "/follow"), std::size_t(1));
        follow = firstFollowButton();
        QCOMPARE(follow->title(), QStringLiteral("已关注"));
        QCOMPARE(follow->toolTip(), QStringLiteral("取消关注"));
        screen.store.stop();
    }
};

ORVANE_TEST_MAIN(TestCommunityFeed)
#include "tst_communityfeed.moc"
