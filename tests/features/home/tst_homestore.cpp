/*
 * Tests for HomeStore: how its loading state, refreshing flag and digest change, and how it keeps
 * a dashboard in a static slot shared by every store. Held answers control the order of
 * overlapping requests, so a test can check that an older answer applies nothing once a newer load
 * has started or ended. Other tests cover failure, cancelling by tag, and sign-out. Before each
 * test the shared dashboard is cleared, and the suite's base fixture supplies `service` for
 * scripting answers.
 */
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/home/HomeStore.h"
#include "support/AppBus.h"

#include <QTest>

namespace {

// A dashboard answer told apart by its due count.
Json dashboardBody(int reviewsDue)
{
    // Only `reviews_due` varies between bodies, so `dashboardBody(7)` gives a dashboard whose
    // `stats.reviewsDue` is 7, set apart from the 99 of an older answer.
    Json body = fixture("{'stats':{'courses':0,'deadlines_open':2},'courses':[],'deadlines':[]}");
    body["stats"]["reviews_due"] = reviewsDue;
    return body;
}

} // namespace

class TestHomeStore : public SignedInServiceTest
{
    Q_OBJECT

    // The next dashboard request is answered with `body`, once `hold` is released when one is named.
    void answerNext(const Json &body, const std::string &hold = {})
    {
        service->answer("GET", "dashboard", 200, body, {.hold = hold});
    }
    // Counts the GET requests logged against /dashboard since the service log was last cleared.
    std::size_t dashboardRequests() { return service->requestsTo(QStringLiteral("/dashboard"), "GET").size(); }

    // `lastDashboard` outlives every store, so without this a dashboard kept by one test would
    // make the next test's first store start loaded instead of idle.
    void setUpTest() override { HomeStore::clearLastDashboard(); }

private Q_SLOTS:
    void keptDashboardShowsAtOnce()
    {
        HomeStore first;
        QVERIFY(first.state().isIdle());
        // The store loads from a fresh idle state, and the dashboard it applies is also kept in
        // the shared slot, with matching due counts.
        const std::optional<Dashboard> applied = await(first.load());
        QVERIFY(applied);
        QVERIFY(first.state().isLoaded());
        QVERIFY(first.digest());
        QVERIFY(HomeStore::lastDashboard());
        QCOMPARE(HomeStore::lastDashboard()->stats.reviewsDue, applied->stats.reviewsDue);

        // With the log cleared, the count of zero checked below shows the second store sent
        // nothing yet still starts loaded, from the kept dashboard.
        service->clearLog();
        HomeStore second;
        QVERIFY(second.state().isLoaded());
        QVERIFY(second.digest());
        QCOMPARE(second.digest()->summaryLine, first.digest()->summaryLine);
        QVERIFY(!second.isRefreshing());
        QCOMPARE(dashboardRequests(), std::size_t(0));
    }

    void afterSignOutStartsIdle()
    {
        HomeStore first;
        QVERIFY(await(first.load()));
        // The sign-out signal empties the shared slot, but a store that already exists keeps its
        // own state.
        Q_EMIT AppBus::instance().signedOut();
        QVERIFY(!HomeStore::lastDashboard());
        QVERIFY(first.state().isLoaded()); // a store that exists keeps what it shows

        HomeStore fresh;
        QVERIFY(fresh.state().isIdle());
        QVERIFY(!fresh.digest());
        // The task is kept rather than awaited, so the loading and refreshing state can be read
        // while the request is still in flight.
        QCoro::Task<std::optional<Dashboard>> load = fresh.load();
        QVERIFY(fresh.state().isLoading());
        QVERIFY(fresh.isRefreshing());
        QVERIFY(await(std::move(load)));
        QVERIFY(fresh.state().isLoaded());
        QVERIFY(!fresh.isRefreshing());
    }

    // The older answer arrives first, while the newer load still runs: it applies nothing, and
    // the store stays refreshing for the newer one.
    void olderOfTwoOverlappingLoadsReturnsNone()
    {
        HomeStore store;
        answerNext(dashboardBody(99), "older");
        QCoro::Task<std::optional<Dashboard>> older = store.load();
        // Waiting until the older request is actually held at the service fixes the order: the
        // older one is sent first and answered first.
        QTRY_COMPARE(service->heldCount("older"), 1);
        answerNext(dashboardBody(7), "newer");
        QCoro::Task<std::optional<Dashboard>> newer = store.load();
        QTRY_COMPARE(service->heldCount("newer"), 1);
        service->release("older");

        // The superseded load returns no dashboard and writes nothing to the shared slot, while
        // the store waits on the newer load.
        QVERIFY(!await(std::move(older)));
        QVERIFY(store.isRefreshing());
        QVERIFY(store.state().isLoading());
        QVERIFY(!HomeStore::lastDashboard());

        service->release("newer");
        const std::optional<Dashboard> applied = await(std::move(newer));
        QVERIFY(applied);
        QCOMPARE(applied->stats.reviewsDue, qint64(7));
        QCOMPARE(store.state().value()->stats.reviewsDue, qint64(7));
        QVERIFY(!store.isRefreshing());
    }

    // A newer load that ends first wins even when the older answer comes in after it.
    void lateOlderAnswerIsIgnored()
    {
        HomeStore store;
        answerNext(dashboardBody(99), "older");
        QCoro::Task<std::optional<Dashboard>> older = store.load();
        QTRY_COMPARE(service->heldCount("older"), 1);
        answerNext(dashboardBody(7));
        // This answer is not held, so 7 is applied before the older 99 is released, and the late
        // 99 then changes neither the store nor the slot.
        QCOMPARE(await(store.load())->stats.reviewsDue, qint64(7));
        service->release("older");
        QVERIFY(!await(std::move(older)));
        QCOMPARE(store.state().value()->stats.reviewsDue, qint64(7));
        QCOMPARE(HomeStore::lastDashboard()->stats.reviewsDue, qint64(7));
        QVERIFY(!store.isRefreshing());
    }

    void failureOverAShownDashboardIsSilent()
    {
        HomeStore store;
        answerNext(dashboardBody(3));
        QVERIFY(await(store.load()));
        const QString summary = store.digest()->summaryLine;
        // With a dashboard already shown, the failed load returns nothing but leaves the state
        // Loaded, with the same value and digest.
        service->fail("GET", "dashboard", 500);
        QVERIFY(!await(store.load()));
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.state().value()->stats.reviewsDue, qint64(3));
        QCOMPARE(store.digest()->summaryLine, summary);
        QVERIFY(!store.isRefreshing());
    }

    void firstFailureShowsTheErrorUntilALoadSucceeds()
    {
        HomeStore store;
        service->fail("GET", "dashboard", 503);
        // With nothing shown yet, a failure puts the store in the Failed state with a non-empty
        // message and no digest, until a later load succeeds.
        QVERIFY(!await(store.load()));
        QVERIFY(store.state().isFailed());
        QVERIFY(!store.state().message().isEmpty());
        QVERIFY(!store.digest());
        QVERIFY(!store.isRefreshing());
        QVERIFY(await(store.load()));
        QVERIFY(store.state().isLoaded());
        QVERIFY(store.digest());
    }

    void cancelledLoadGoesBackToWhatWasShown()
    {
        HomeStore store;
        answerNext(dashboardBody(1), "first");
        QCoro::Task<std::optional<Dashboard>> load = store.load(QStringLiteral("loop"));
        // Cancelling by the same tag the load was started with turns the state back to what it was
        // before: idle here, and the dashboard with 2 due in the second half.
        store.cancelLoads(QStringLiteral("loop"));
        service->release("first"); // its answer, were it still awaited, lands after the cancel
        QVERIFY(!await(std::move(load)));
        QVERIFY(store.state().isIdle());
        QVERIFY(!store.isRefreshing());

        answerNext(dashboardBody(2));
        QVERIFY(await(store.load()));
        answerNext(dashboardBody(5), "reload");
        QCoro::Task<std::optional<Dashboard>> reload = store.load(QStringLiteral("loop"));
        store.cancelLoads(QStringLiteral("loop"));
        service->release("reload");
        QVERIFY(!await(std::move(reload)));
        QCOMPARE(store.state().value()->stats.reviewsDue, qint64(2));
    }

    // A load that ends after a sign-out brings nothing of the old account back: not into the
    // kept dashboard, not into the store's state, not to its caller (who copies the badges).
    void loadThatOutlivesTheAccountAppliesNothing()
    {
        HomeStore store;
        answerNext(dashboardBody(9), "load");
        QCoro::Task<std::optional<Dashboard>> load = store.load();
        QTRY_COMPARE(service->heldCount("load"), 1);
        // The sign-out comes while the answer is still held, so the 9 arrives for an account that
        // is gone.
        Q_EMIT AppBus::instance().signedOut();
        service->release("load"); // the answer comes after the sign-out
        QVERIFY(!await(std::move(load)));
        QVERIFY(!HomeStore::lastDashboard());
        QVERIFY(store.state().isIdle());
        QVERIFY(!store.isRefreshing());
        HomeStore next;
        // The slot stayed empty, so a new store starts idle.
        QVERIFY(next.state().isIdle());
    }
};

ORVANE_TEST_MAIN(TestHomeStore)
#include "tst_homestore.moc"
