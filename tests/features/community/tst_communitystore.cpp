/*
 * Drives a CommunityStore, built on a ManualSleepClock, against the local study service. Each test
 * first scripts the service with answer, fail or hold, then acts on the store, then reads back
 * what was sent through requestsTo and requestCount. The ids and find helpers read the store's
 * loaded post list. showPage primes and loads a feed, then clears the log, so later request counts
 * start from zero. Held answers pause a request so the test can observe optimistic or loading
 * state before releasing it. The QTRY_ waits spin the event loop until the reply has been
 * delivered.
 */
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/community/CommunityFixtures.h"
#include "features/community/CommunityStore.h"
#include "network/APIClient.h"

#include <QNetworkAccessManager>

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace CommunityFixtures;

// The community store against the local study service: the feed and its tab guard, the filter,
// the interactions, publishing and deleting, hot tags, people and follows.
class TestCommunityStore : public SignedInServiceTest
{
    Q_OBJECT

    std::size_t feedRequests() { return service->requestsTo(QStringLiteral("/api/v1/feed"), "GET").size(); }

    // Returns an empty list whenever the state holds no loaded posts, for example while loading or
    // after a failure.
    static QStringList ids(const CommunityStore &store)
    {
        QStringList shown;
        if (const auto *posts = store.state().value())
            for (const Post &post : *posts)
                shown << post.id;
        return shown;
    }

    // Points into the store's current list, so the tests call it again after every step instead of
    // keeping the pointer across a reload or a removal.
    static const Post *find(const CommunityStore &store, const QString &id)
    {
        if (const auto *posts = store.state().value())
            for (const Post &post : *posts)
                if (post.id == id)
                    return &post;
        return nullptr;
    }

    // Takes the post by value so the coroutine frame owns its own copy; the store later drops p1
    // from its list while this call is still suspended.
    static QCoro::Task<void> removing(CommunityStore &store, Post post) { co_await store.remove(std::move(post)); }

    // A store showing `page` on the recommended tab.
    void showPage(CommunityStore &store, const Json &page)
    {
        service->answer("GET", "feed", 200, page);
        await(store.load());
        QVERIFY(store.state().isLoaded());
        // Clearing the log means that feedRequests and requestsTo count only what the test does
        // after the page is shown.
        service->clearLog();
    }

private Q_SLOTS:
    void firstLoadAsksForOnePageOfThirty()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        await(store.load());
        const std::vector<Json> asked = service->requestsTo(QStringLiteral("/api/v1/feed"), "GET");
        QCOMPARE(asked.size(), std::size_t(1));
        // The default tab is the recommended one, and the first page asks for 30 posts.
        QCOMPARE(QString::fromStdString(asked[0].value("query", std::string())),
                 QStringLiteral("mode=recommended&limit=30"));
        QVERIFY(store.state().isLoaded());
        QVERIFY(!ids(store).isEmpty());
    }

    // Answers of a tab switch arriving in either order: only the current tab's page ever shows,
    // and the switch shows loading at once, never the old tab's page.
    void tabSwitchShowsOnlyTheCurrentTab_data()
    {
        QTest::addColumn<bool>("olderFirst");
        QTest::newRow("older answers last") << false;
        QTest::newRow("older answers first") << true;
    }
    void tabSwitchShowsOnlyTheCurrentTab()
    {
        QFETCH(bool, olderFirst);
        ManualSleepClock clock;
        CommunityStore store(clock);
        showPage(store, page({post("p_recommended")}));

        QStringList seen;
        // Records what each changed signal left on screen: either "loading" or the comma-joined
        // ids.
        connect(&store, &CommunityStore::changed, this,
                [&] { seen << (store.state().isLoading() ? QStringLiteral("loading") : ids(store).join(u',')); });
        // Counts replies as the network manager finishes them, so the test can tell when one held
        // answer has actually been delivered.
        QSignalSpy finished(&APIClient::shared().network(), &QNetworkAccessManager::finished);
        // Each answer is held until the test lets it go, in the order of the row.
        service->answer("GET", "feed", 200, page({post("p_following")}), {.hold = "older"});
        service->answer("GET", "feed", 200, page({post("p_bookmarked")}), {.hold = "newer"});
        store.select(CommunityFeedTab::Following);
        QVERIFY(store.state().isLoading());
        QTRY_COMPARE(service->heldCount("older"), 1);
        store.select(CommunityFeedTab::Bookmarks);
        QVERIFY(store.state().isLoading());
        QTRY_COMPARE(service->heldCount("newer"), 1);
        // Both requests are still held, so neither reply has reached the store.
        QCOMPARE(finished.count(), 0);
        service->release(olderFirst ? "older" : "newer");
        QTRY_COMPARE(finished.count(), 1);
        // If the stale Following reply lands first, the store must drop it and keep loading. If
        // the Bookmarks reply lands first, the store is loaded.
        QCOMPARE(store.state().isLoading(), olderFirst);
        service->release(olderFirst ? "newer" : "older");
        QTRY_COMPARE(finished.count(), 2);
        QTRY_COMPARE(ids(store), QStringList{QStringLiteral("p_bookmarked")});
        // Whatever the older answer still had queued has run once a later call has come back.
        await(store.load());
        QCOMPARE(seen.first(), QStringLiteral("loading"));
        QVERIFY2(!seen.contains(QStringLiteral("p_following")), qPrintable(seen.join(u' ')));
        QVERIFY2(!seen.contains(QStringLiteral("p_recommended")), qPrintable(seen.join(u' ')));
        QCOMPARE(store.tab(), CommunityFeedTab::Bookmarks);
        const std::vector<Json> asked = service->requestsTo(QStringLiteral("/api/v1/feed"), "GET");
        // asked[0] is the Following request, because showPage cleared the recommended one.
        // asked[1] must therefore be the Bookmarks request.
        QCOMPARE(QString::fromStdString(asked[1].value("query", std::string())),
                 QStringLiteral("mode=bookmarks&limit=30"));

        // The tab already chosen loads nothing.
        const std::size_t before = feedRequests();
        // Selecting the tab that is already current leaves the loaded state alone and sends no
        // request.
        store.select(CommunityFeedTab::Bookmarks);
        QVERIFY(store.state().isLoaded());
        QCOMPARE(feedRequests(), before);
    }

    // A failed reload keeps the thirty posts and says nothing; a failed first load is the failure.
    void failuresKeepAShownPage()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        showPage(store, pageOf(30));
        // The spy starts after showPage, so only the failed reload's signals are counted.
        QSignalSpy changes(&store, &CommunityStore::changed);
        service->fail("GET", "feed", 503);
        await(store.load());
        QCOMPARE(ids(store).size(), 30);
        // Zero signals means the reload did not even show loading; the thirty posts stay on screen
        // the whole time.
        QCOMPARE(changes.count(), 0);

        // A fresh store has nothing shown, so its failure becomes its state, together with a
        // message.
        CommunityStore fresh(clock);
        service->fail("GET", "feed", 503);
        await(fresh.load());
        QVERIFY(fresh.state().isFailed());
        QVERIFY(!fresh.state().message().isEmpty());
    }

    // The poll reloads only a loaded feed, every 30 s, and stops with the screen.
    void pollsOnlyWhileLoaded()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        service->fail("GET", "feed", 503);
        await(store.load());
        QVERIFY(store.state().isFailed());
        // Runs the poll as a background coroutine whose sleeps wait on the manual clock.
        Launched polling = launch(store.poll());
        service->clearLog();
        // A reload would show loading in place of the failure as soon as it started.
        for (int tick = 0; tick < 2; ++tick) {
            clock.advance(30s);
            QVERIFY(store.state().isFailed());
        }
        // Both ticks fired while the state was failed, and neither one sent a request.
        QCOMPARE(feedRequests(), std::size_t(0));

        await(store.load()); // the retry
        QVERIFY(store.state().isLoaded());
        clock.advance(30s);
        // The successful retry is request one, and the poll tick after it is request two.
        QTRY_COMPARE(feedRequests(), std::size_t(2));
        // Each poll sleep asks the clock for exactly 30 seconds.
        QCOMPARE(clock.asked().back(), std::chrono::milliseconds(30s));

        store.stop();
        QTRY_VERIFY(polling.done());
        // After stop ends the poll coroutine, 60 seconds, or two would-be ticks, add no requests.
        clock.advance(60s);
        QCOMPARE(feedRequests(), std::size_t(2));
    }

    // The screen's own load ends when it is hidden; a button's load runs on.
    void stopCancelsOnlyTheScreensWork()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        service->hold("GET", "feed", "shown");
        // run both switches the tab and starts the screen's own load, which the service holds.
        store.run(CommunityMode::Bookmarks);
        QCOMPARE(store.tab(), CommunityFeedTab::Bookmarks);
        QTRY_COMPARE(service->heldCount("shown"), 1);
        store.stop();
        // stop cancels the screen's held load and returns the state to idle, not loading.
        QTRY_VERIFY(store.state().isIdle());

        service->hold("GET", "feed", "button");
        // A load launched directly stands for a button's load, which stop does not cancel.
        Launched button = launch(store.load());
        QTRY_COMPARE(service->heldCount("button"), 1);
        store.stop();
        service->release("button");
        QTRY_VERIFY(button.done());
        QVERIFY(store.state().isLoaded());
    }

    void filters_data()
    {
        QTest::addColumn<bool>("isTag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // "#exam" in a post; "#exams" in another; "EXAM" in the text of a third.
        QTest::newRow("tag, any case") << true << QStringLiteral("Exam") << QStringList{QStringLiteral("p_tag")};
        // A keyword matches, ignoring case, anywhere in a tag or in the text, so it finds all
        // three posts.
        QTest::newRow("keyword in tags and text")
            << false << QStringLiteral("exam")
            << QStringList{QStringLiteral("p_tag"), QStringLiteral("p_tags"), QStringLiteral("p_text")};
        QTest::newRow("nothing matches") << true << QStringLiteral("化学") << QStringList();
    }
    void filters()
    {
        QFETCH(bool, isTag);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        ManualSleepClock clock;
        CommunityStore store(clock);
        showPage(store, page({post("p_tag", "复习 #exam"), post("p_tags", "冲刺 #exams"), post("p_text", "EXAM week"),
                              post("p_other", "无关")}));
        store.setFilter(isTag ? CommunityFilter::tag(text) : CommunityFilter::keyword(text));
        QStringList visible;
        for (const Post &post : store.visiblePosts())
            visible << post.id;
        QCOMPARE(visible, shown);
        // The filter narrows only visiblePosts; the loaded state still holds all four posts.
        QCOMPARE(ids(store).size(), 4);
        QCOMPARE(feedRequests(), std::size_t(0)); // a filter asks nothing
    }

    void emptyTexts_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        const QString noPlaceholder = QStringLiteral("这里不会用演示内容填充空白。");
        // Every tab gets the same filtered texts, because an active filter takes precedence over
        // the tab.
        for (CommunityFeedTab tab : CommunityFeedTabs::all)
            QTest::addRow("filtered %s", qPrintable(CommunityFeedTabs::rawValue(tab)))
                << true << int(tab) << QStringLiteral("没有匹配的动态") << QStringLiteral("换一个标签或关键词试试。");
        QTest::newRow("recommended") << false << int(CommunityFeedTab::Recommended)
                                     << QStringLiteral("社区里还没有动态")
                                     << QStringLiteral("发布第一条真实的学习进展，开启讨论。");
        QTest::newRow("following") << false << int(CommunityFeedTab::Following)
                                   << QStringLiteral("关注同学后，动态会出现在这里") << noPlaceholder;
        QTest::newRow("bookmarks") << false << int(CommunityFeedTab::Bookmarks) << QStringLiteral("你还没有收藏动态")
                                   << noPlaceholder;
    }
    void emptyTexts()
    {
        QFETCH(bool, filtered);
        QFETCH(int, tab);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        ManualSleepClock clock;
        CommunityStore store(clock);
        // No load happens here; the empty texts depend only on the tab and the filter.
        store.setTab(CommunityFeedTab(tab));
        if (filtered)
            store.setFilter(CommunityFilter::keyword(QStringLiteral("x")));
        QCOMPARE(store.emptyTitle(), title);
        QCOMPARE(store.emptyDetail(), detail);
    }

    // A like, a bookmark or a repost shows at once, then the service's count; a failure goes back
    // without a word. A second click while the first runs sends nothing.
    void interactionIsOptimisticThenTheServices_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("settled");
        for (const char *kind : {"likes", "bookmarks", "reposts"}) {
            // An answered toggle settles at the service's count of 7. A failed toggle goes back to
            // the original 4.
            QTest::addRow("%s answered", kind) << QString::fromLatin1(kind) << false << qint64(7);
            QTest::addRow("%s failed", kind) << QString::fromLatin1(kind) << true << qint64(4);
        }
    }
    void interactionIsOptimisticThenTheServices()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fails);
        QFETCH(qint64, settled);
        ManualSleepClock clock;
        CommunityStore store(clock);
        Json shown = post("p1", "四个", 4);
        // All three counts start at 4, so one set of expected numbers serves each kind.
        shown["counts"] = Json{{"likes", 4}, {"bookmarks", 4}, {"reposts", 4}, {"replies", 0}};
        showPage(store, page({shown}));
        const std::string path = "posts/p1/" + kind.toStdString();
        if (fails)
            service->fail("POST", path, 503, {.hold = "answer"});
        else
            service->answer("POST", path, 200, interaction("p1", kind.toStdString(), true, 7), {.hold = "answer"});
        // Both lambdas look p1 up again on each call, because the store may have replaced the post
        // in its list.
        const auto counted = [&] {
            const Post *p1 = find(store, QStringLiteral("p1"));
            return kind == u"likes"       ? p1->counts.likes
                   : kind == u"bookmarks" ? p1->counts.bookmarks
                                          : p1->counts.reposts;
        };
        const auto marked = [&] {
            const Post *p1 = find(store, QStringLiteral("p1"));
            return kind == u"likes"       ? p1->viewer.liked
                   : kind == u"bookmarks" ? p1->viewer.bookmarked
                                          : p1->viewer.reposted;
        };
        Launched asked = launch(store.toggle(*find(store, QStringLiteral("p1")), kind, true));
        // The optimistic step shows 4 + 1 = 5, and the mark, before any reply arrives.
        QCOMPARE(counted(), 5);
        QVERIFY(marked());
        QTRY_COMPARE(service->heldCount("answer"), 1);
        // The second toggle, made while the first is held, returns at once. The POST count of 1
        // below shows it sent nothing.
        await(store.toggle(*find(store, QStringLiteral("p1")), kind, true));
        QVERIFY(store.isInteracting(QStringLiteral("p1"), kind));
        service->release("answer");
        QTRY_VERIFY(asked.done());
        // The service's 7 replaces the optimistic 5 when the call is answered; a failure restores
        // 4.
        QCOMPARE(counted(), settled);
        QCOMPARE(marked(), !fails);
        QCOMPARE(service->requestCount("POST", path), std::size_t(1));
        QVERIFY(!store.isInteracting(QStringLiteral("p1"), kind));
    }

    // A like that fails after a reload brought the service's copy (4, not liked) leaves that
    // copy: there is no optimistic step left to take back.
    void failedLikeLeavesAReloadedPost()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        showPage(store, page({post("p1", "四个赞", 4)}));
        // Held while the reload comes and goes.
        service->fail("POST", "posts/p1/likes", 503, {.hold = "like"});
        // The optimistic step takes the count from 4 to 5 while the failing POST is held.
        Launched like = launch(store.toggle(*find(store, QStringLiteral("p1")), QStringLiteral("likes"), true));
        QCOMPARE(find(store, QStringLiteral("p1"))->counts.likes, 5);
        QTRY_COMPARE(service->heldCount("like"), 1);
        service->answer("GET", "feed", 200, page({post("p1", "四个赞", 4)}));
        // The reload brings the service's copy, with 4 likes, while the like is still in flight
        // and still marked as interacting.
        await(store.load());
        QCOMPARE(find(store, QStringLiteral("p1"))->counts.likes, 4);
        QVERIFY(store.isInteracting(QStringLiteral("p1"), QStringLiteral("likes")));
        service->release("like");
        QTRY_VERIFY(like.done());
        // The failure does not subtract from the reloaded 4, and it does not unmark the post
        // either.
        QCOMPARE(find(store, QStringLiteral("p1"))->counts.likes, 4);
        QVERIFY(!find(store, QStringLiteral("p1"))->viewer.liked);
    }

    // Undoing is a DELETE; an unlike at 0 shows 0, not -1.
    void unlikeAtZeroStaysAtZero()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        showPage(store, page({post("p1", "零", 0, true)}));
        service->answer("DELETE", "posts/p1/likes", 200, interaction("p1", "likes", false, 0), {.hold = "unlike"});
        // Passing false undoes the like, so the request is a DELETE rather than a POST.
        Launched unlike = launch(store.toggle(*find(store, QStringLiteral("p1")), QStringLiteral("likes"), false));
        // The optimistic decrement is clamped, so 0 - 1 shows as 0.
        QCOMPARE(find(store, QStringLiteral("p1"))->counts.likes, 0);
        QVERIFY(!find(store, QStringLiteral("p1"))->viewer.liked);
        service->release("unlike");
        QTRY_VERIFY(unlike.done());
        QCOMPARE(find(store, QStringLiteral("p1"))->counts.likes, 0);
        QCOMPARE(service->requestCount("DELETE", "posts/p1/likes"), std::size_t(1));
        QCOMPARE(service->requestCount("POST", "posts/p1/likes"), std::size_t(0));
    }

    // On the bookmarks tab a confirmed un-bookmark takes the post away; elsewhere it stays.
    void unbookmarkOnTheBookmarksTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("stays");
        QTest::newRow("bookmarks") << int(CommunityFeedTab::Bookmarks) << false;
        QTest::newRow("recommended") << int(CommunityFeedTab::Recommended) << true;
    }
    void unbookmarkOnTheBookmarksTab()
    {
        QFETCH(int, tab);
        QFETCH(bool, stays);
        ManualSleepClock clock;
        CommunityStore store(clock);
        // The tab is set before showPage, so the page is loaded as that tab's feed.
        store.setTab(CommunityFeedTab(tab));
        showPage(store, page({post("p1"), post("p2")}));
        service->answer("DELETE", "posts/p1/bookmarks", 200, interaction("p1", "bookmarks", false, 2));
        await(store.toggle(*find(store, QStringLiteral("p1")), QStringLiteral("bookmarks"), false));
        // The post disappears only on the bookmarks tab, and only once the service has confirmed
        // the un-bookmark.
        QCOMPARE(find(store, QStringLiteral("p1")) != nullptr, stays);
        QCOMPARE(ids(store).contains(QStringLiteral("p2")), true);
    }

    // A published post goes first, once, and never into the bookmarks; "followers" goes through
    // the area's own call with the media and no reply target.
    void publish()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        // p_new is already on the page, so publishing it checks that it appears only once and
        // stays first.
        showPage(store, page({post("p_new"), post("p1")}));
        service->answer("POST", "posts", 200, post("p_new", "新的"));
        const std::vector<OrvaneAPI::PostMediaBody> media{
            {QStringLiteral("obj_1"), std::nullopt, QStringLiteral("图")}};
        await(store.publish(QStringLiteral("新的"), QStringLiteral("followers"), media));
        QCOMPARE(ids(store), (QStringList{QStringLiteral("p_new"), QStringLiteral("p1")}));
        const std::vector<Json> sent = service->requestsTo(QStringLiteral("/api/v1/posts"), "POST");
        QCOMPARE(sent.size(), std::size_t(1));
        const Json body = StudyService::bodyOf(sent[0]);
        // The media item has no motion part, so no motion_id key is expected.
        const Json expected{
            {"body", "新的"}, {"visibility", "followers"}, {"media", {{{"id", "obj_1"}, {"alt", "图"}}}}};
        // Key order carries no meaning.
        QVERIFY2(canonicalJsonText(QByteArray::fromStdString(jsonText(body))) ==
                     canonicalJsonText(QByteArray::fromStdString(jsonText(expected))),
                 jsonText(body).c_str());

        // setTab alone sends no load; on the bookmarks tab a published post is not inserted, so
        // the list is unchanged.
        store.setTab(CommunityFeedTab::Bookmarks);
        service->answer("POST", "posts", 200, post("p_public", "公开的"));
        await(store.publish(QStringLiteral("公开的"), QStringLiteral("public"), {}));
        QCOMPARE(ids(store), (QStringList{QStringLiteral("p_new"), QStringLiteral("p1")}));
        QCOMPARE(
            QString::fromStdString(StudyService::bodyOf(service->requestsTo(QStringLiteral("/api/v1/posts"), "POST")[1])
                                       .value("visibility", std::string())),
            QStringLiteral("public"));
    }

    // Deleting sends DELETE posts/<id>; a failure keeps the post and reaches the caller.
    void removePost()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        showPage(store, page({post("p1"), post("p2")}));
        // The first delete fails with 500. await rethrows the failure into the catch block, and
        // the post stays.
        service->fail("DELETE", "posts/p1", 500);
        bool failed = false;
        try {
            await(store.remove(*find(store, QStringLiteral("p1"))));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(ids(store), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));

        // A second delete of the post while the first is on its way sends nothing.
        service->answer("DELETE", "posts/p1", 204, Json(), {.hold = "delete"});
        Launched first = launch(removing(store, *find(store, QStringLiteral("p1"))));
        QTRY_COMPARE(service->heldCount("delete"), 1);
        QVERIFY(store.isDeleting(QStringLiteral("p1")));
        // A second remove while the first is held returns false at once.
        QCOMPARE(await(store.remove(*find(store, QStringLiteral("p1")))), false);
        service->release("delete");
        QTRY_VERIFY(first.done());
        QCOMPARE(ids(store), QStringList{QStringLiteral("p2")});
        QVERIFY(!store.isDeleting(QStringLiteral("p1")));
        // Two DELETEs in total: the failed first attempt and the held one. The repeated click
        // added none.
        QCOMPARE(service->requestCount("DELETE", "posts/p1"), std::size_t(2));
    }

    // Ten tags give eight, by count and then by text; a tag twice in one post counts once.
    void hotTags()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        std::vector<Json> posts;
        // Five posts each carry #C twice, and C still counts 5, not 10.
        for (int index = 0; index < 5; ++index)
            posts.push_back(post("c" + std::to_string(index), "#C #C"));
        for (int index = 0; index < 3; ++index)
            posts.push_back(post("ab" + std::to_string(index), "#B #A"));
        // Seven more tags with a count of 1 each make ten tags in all. Only eight are kept, C, A,
        // B and then t1 to t5 by text.
        posts.push_back(post("many", "#t1 #t2 #t3 #t4 #t5 #t6 #t7"));
        showPage(store, page(posts));
        store.setFilter(CommunityFilter::tag(QStringLiteral("t1"))); // the filter does not narrow the count
        const std::vector<CommunityStore::HotTag> tags = store.hotTags();
        QCOMPARE(tags.size(), std::size_t(8));
        QCOMPARE(tags[0], (CommunityStore::HotTag{QStringLiteral("C"), 5}));
        QCOMPARE(tags[1], (CommunityStore::HotTag{QStringLiteral("A"), 3}));
        QCOMPARE(tags[2], (CommunityStore::HotTag{QStringLiteral("B"), 3}));
        QCOMPARE(tags[3], (CommunityStore::HotTag{QStringLiteral("t1"), 1}));
    }

    // GET users with no query; six people, one followed: the first four of the other five.
    void peopleSuggestions()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        // b is already followed and is left out, so the first four of a, c, d, e and f are shown.
        service->answer("GET", "users", 200,
                        Json{{"items",
                              {person("a", false), person("b", true), person("c", false), person("d", false),
                               person("e", false), person("f", false)}},
                             {"total", 6}});
        await(store.loadPeople());
        const std::vector<Json> asked = service->requestsTo(QStringLiteral("/api/v1/users"), "GET");
        QCOMPARE(asked.size(), std::size_t(1));
        // The suggestions request carries an empty query.
        QCOMPARE(QString::fromStdString(asked[0].value("query", std::string())), QString());
        QStringList shown;
        for (const CommunityPerson &person : *store.people().value())
            shown << person.id;
        QCOMPARE(shown, (QStringList{"a", "c", "d", "e"}));
    }

    // Two suggestion loads overlap (the screen's own and a retry) and the older answers last:
    // the newer list stays.
    void newestSuggestionsStay()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        QSignalSpy finished(&APIClient::shared().network(), &QNetworkAccessManager::finished);
        service->answer("GET", "users", 200, Json{{"items", {person("older", false)}}, {"total", 1}},
                        {.hold = "older"});
        // The older request is held, while the newer one is answered at once and finishes first.
        service->answer("GET", "users", 200, Json{{"items", {person("newer", false)}}, {"total", 1}});
        Launched older = launch(store.loadPeople());
        QTRY_COMPARE(service->heldCount("older"), 1);
        await(store.loadPeople());
        QCOMPARE(store.people().value()->front().id, QStringLiteral("newer"));
        service->release("older");
        QTRY_VERIFY(older.done());
        // Both replies were delivered, yet the older list did not replace the newer one.
        QCOMPARE(finished.count(), 2);
        QCOMPARE(store.people().value()->front().id, QStringLiteral("newer"));
    }

    // A follow shows at once; a failure restores the old value; nothing while nobody is loaded.
    void follow_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("followed") << false;
        QTest::newRow("failed") << true;
    }
    void follow()
    {
        QFETCH(bool, fails);
        ManualSleepClock clock;
        CommunityStore store(clock);
        // People were never loaded, so toggling this person sends nothing and marks nothing
        // pending.
        CommunityPerson nobody;
        nobody.id = QStringLiteral("u_songjiahe");
        await(store.toggleFollow(nobody));
        QVERIFY(store.followPending().isEmpty());
        QCOMPARE(service->requestCount("POST", "users/u_songjiahe/follow"), std::size_t(0));

        // No answer is scripted here, so the list comes from the service's own data.
        await(store.loadPeople());
        const CommunityPerson chosen = store.people().value()->front();
        if (fails)
            service->fail("POST", "users/" + chosen.id.toStdString() + "/follow", 503, {.hold = "follow"});
        else
            service->hold("POST", "users/" + chosen.id.toStdString() + "/follow", "follow");
        Launched following = launch(store.toggleFollow(chosen));
        // The optimistic step shows the person as followed, and they stay pending until the reply
        // arrives.
        QCOMPARE(store.people().value()->front().following, std::optional<bool>(true));
        QVERIFY(store.followPending().contains(chosen.id));
        QTRY_COMPARE(service->heldCount("follow"), 1);
        QVERIFY(store.followPending().contains(chosen.id));
        service->release("follow");
        QTRY_VERIFY(following.done());
        // An answered follow stays true; a failure restores false.
        QCOMPARE(store.people().value()->front().following, std::optional<bool>(!fails));
        QVERIFY(store.followPending().isEmpty());
        QCOMPARE(service->requestCount("POST", "users/" + chosen.id.toStdString() + "/follow"), std::size_t(1));
        QCOMPARE(feedRequests(), std::size_t(0)); // not on the following tab: no reload
    }

    // On the following tab the feed reloads before the person's button stops being busy.
    void followReloadsTheFollowingFeedFirst()
    {
        ManualSleepClock clock;
        CommunityStore store(clock);
        store.setTab(CommunityFeedTab::Following);
        await(store.load());
        await(store.loadPeople());
        const CommunityPerson chosen = store.people().value()->front();
        service->clearLog();
        // Each entry records whether the person is still pending and how many feed requests have
        // been sent at that change.
        std::vector<std::pair<bool, std::size_t>> seen; // (busy, feed requests) at every change
        connect(&store, &CommunityStore::changed, this,
                [&] { seen.emplace_back(store.followPending().contains(chosen.id), feedRequests()); });
        await(store.toggleFollow(chosen));
        QCOMPARE(feedRequests(), std::size_t(1));
        QVERIFY(!seen.empty());
        QCOMPARE(seen.back(), (std::pair<bool, std::size_t>(false, 1)));
        const auto firstIdle = std::find_if(seen.begin(), seen.end(), [](const auto &step) { return !step.first; });
        // At the first change where the person is no longer pending, the feed request has already
        // been sent.
        QCOMPARE(firstIdle->second, std::size_t(1));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestCommunityStore)
#include "tst_communitystore.moc"
