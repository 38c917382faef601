#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ReplyLog.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/CoursesTestSupport.h"
#include "features/courses/CoursesStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestCoursesStore : public SignedInServiceTest
{
    Q_OBJECT

    std::size_t listRequests() { return service->requestsTo(QStringLiteral("/api/v1/courses"), "GET").size(); }

private Q_SLOTS:
    // A reload that fails while a list is on show keeps the list, says nothing and ends the
    // refreshing it announced.
    void failedReloadKeepsTheList()
    {
        ManualSleepClock clock;
        CoursesStore store(clock);
        service->answer("GET", "courses", 200, listOf(8));
        await(store.load());
        QCOMPARE(store.loadedCount(), 8);

        service->fail("GET", "courses", 503);
        std::vector<bool> refreshing;
        connect(&store, &CoursesStore::changed, this, [&] { refreshing.push_back(store.refreshing()); });
        await(store.load());
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.loadedCount(), 8);
        QCOMPARE(refreshing, (std::vector<bool>{true, false}));
    }

    // What a first load leaves behind when it does not answer with a list.
    void firstLoadWithoutList()
    {
        ManualSleepClock clock;
        CoursesStore store(clock);
        // Cancelled: the screen left while the list was on its way.
        service->hold("GET", "courses", "held", StudyService::untilCleared); // answered only once the client goes
        Launched run = launch(store.run());
        QTRY_COMPARE(listRequests(), std::size_t(1));
        QVERIFY(store.state().isLoading());
        store.stop();
        QTRY_VERIFY(run.done());
        QVERIFY(store.state().isIdle());
        QVERIFY(!store.refreshing());
        service->clearFaults();

        // Failed: the error's text, and the next load starts from "loading" again.
        service->fail("GET", "courses", 503);
        await(store.load());
        QVERIFY(store.state().isFailed());
        QVERIFY(!store.state().message().isEmpty());
        std::vector<bool> loadingSeen;
        connect(&store, &CoursesStore::changed, this, [&] { loadingSeen.push_back(store.state().isLoading()); });
        await(store.load());
        QCOMPARE(loadingSeen, (std::vector<bool>{true, false}));
        QCOMPARE(store.loadedCount(), 7);
    }

    // Two overlapping loads: only the newer one's answer is shown, though the older answers last.
    void olderOverlappingLoadIsDropped()
    {
        ManualSleepClock clock;
        CoursesStore store(clock);
        await(store.load());
        QCOMPARE(store.loadedCount(), 7);

        // Held until the newer load has ended.
        service->answer("GET", "courses", 200, listOf(1), {.hold = "older"});
        Launched older = launch(store.load());
        QTRY_COMPARE(service->heldCount("older"), 1); // the held answer is the older load's
        QCOMPARE(listRequests(), std::size_t(2));
        Launched newer = launch(store.load());
        QTRY_VERIFY(newer.done());
        QVERIFY(!older.done()); // the older one really answers last
        QCOMPARE(store.loadedCount(), 7);
        QVERIFY(!store.refreshing());
        service->release("older");
        QTRY_VERIFY_WITH_TIMEOUT(older.done(), 30000);
        QCOMPARE(store.loadedCount(), 7);
        QVERIFY(!store.refreshing());
    }

    // run() with a list on show waits 15 s before it asks, and 15 s after each load has ended;
    // from a failure it asks at once.
    void runReloadsFifteenSecondsAfterEachLoad()
    {
        ManualSleepClock clock;
        CoursesStore store(clock);
        await(store.load());
        service->clearLog();

        Launched run = launch(store.run());
        QTRY_VERIFY(clock.isSleeping());
        QCOMPARE(clock.pending(), std::vector<std::chrono::milliseconds>{15s});
        QCOMPARE(listRequests(), std::size_t(0));
        clock.advance(14s);
        // Still asleep: the one pause asked for has not ended, so no load has started.
        QVERIFY(clock.isSleeping());
        QCOMPARE(clock.asked().size(), std::size_t(1));
        QVERIFY(!store.refreshing());
        clock.advance(1s);
        QTRY_COMPARE(listRequests(), std::size_t(1));
        QTRY_VERIFY(clock.isSleeping());

        // A slow answer, held until the load has been seen under way: the next 15 s start only
        // once it has arrived.
        service->hold("GET", "courses", "slow");
        clock.advance(15s);
        QTRY_COMPARE(service->heldCount("slow"), 1);
        QCOMPARE(listRequests(), std::size_t(2));
        QVERIFY(store.refreshing());
        QVERIFY(!clock.isSleeping());
        service->release("slow");
        QTRY_VERIFY_WITH_TIMEOUT(clock.isSleeping(), 30000);
        QVERIFY(!store.refreshing());
        QCOMPARE(clock.asked(), (std::vector<std::chrono::milliseconds>{15s, 15s, 15s}));
        store.stop();
        QTRY_VERIFY(run.done());
        QVERIFY(!clock.isSleeping());

        // From a store that shows a failure, run() asks at once.
        CoursesStore failing(clock);
        service->fail("GET", "courses", 503);
        await(failing.load());
        QVERIFY(failing.state().isFailed());
        service->clearLog();
        Launched again = launch(failing.run());
        QTRY_COMPARE(listRequests(), std::size_t(1));
        QTRY_VERIFY(failing.state().isLoaded());
        failing.stop();
        QTRY_VERIFY(again.done());
    }

    // A store that goes while its loop sleeps and a load runs leaves nothing behind.
    void storeGoesWhileRunning()
    {
        ManualSleepClock clock;
        auto store = std::make_unique<CoursesStore>(clock);
        await(store->load());
        // With a list on show, the loop starts with its pause.
        Launched run = launch(store->run());
        QTRY_VERIFY(clock.isSleeping());
        service->hold("GET", "courses", "held", StudyService::untilCleared); // answered only once the client goes
        ReplyLog replies;
        Launched retry = launch(store->load());
        QTRY_COMPARE(listRequests(), std::size_t(2));
        store.reset();
        // The reply has ended, aborted or answered, and nothing of the store sleeps after it.
        QTRY_COMPARE_WITH_TIMEOUT(replies.ended(QStringLiteral("/api/v1/courses")), 1, 15000);
        QVERIFY(!clock.isSleeping());
        service->clearFaults();
    }
};

ORVANE_TEST_MAIN(TestCoursesStore)
#include "tst_coursesstore.moc"
