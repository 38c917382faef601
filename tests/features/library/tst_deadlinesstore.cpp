#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "features/library/DeadlinesStore.h"
#include "features/library/LibraryTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using Filter = DeadlinesStore::Filter;

const QString doneCase = QStringLiteral("dl_biochem_case");

QStringList idsOf(const DeadlinesStore &store)
{
    QStringList ids;
    if (const DeadlinesStore::List *list = store.state().value()) {
        for (const Deadline &deadline : *list)
            ids << deadline.id;
    }
    return ids;
}

const Deadline &find(const DeadlinesStore &store, const QString &id)
{
    for (const Deadline &deadline : *store.state().value()) {
        if (deadline.id == id)
            return deadline;
    }
    qFatal("%s is not shown", qPrintable(id));
}

} // namespace

class TestDeadlinesStore : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<ManualSleepClock> clock;
    std::unique_ptr<ShellStore> shell;

    std::vector<Json> loads() { return service->requestsTo(QStringLiteral("/api/v1/deadlines"), "GET"); }
    std::size_t changes() { return service->requestsTo(QStringLiteral("/personal-state"), "PATCH").size(); }
    std::size_t badgeRefreshes() { return service->requestCount("GET", "dashboard"); }

    // A store showing the list of `filter`.
    std::unique_ptr<DeadlinesStore> loadedStore(Filter filter = Filter::Open)
    {
        auto store = std::make_unique<DeadlinesStore>(*clock);
        if (filter != Filter::Open) {
            store->select(filter);
            [&] { QTRY_VERIFY(store->state().isLoaded()); }();
        } else {
            await(store->load());
        }
        service->clearLog();
        return store;
    }

    void setUpTest() override
    {
        clock = std::make_unique<ManualSleepClock>();
        shell = std::make_unique<ShellStore>();
    }

    void tearDownTest() override { shell.reset(); }

private Q_SLOTS:
    // Each filter asks the service for its own state, "all" as well, and shows its answer in order.
    void loadsTheFilteredList_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("open") << Filter::Open << "personal_state=open"
                              << QStringList{labReport, prelab, QStringLiteral("dl_analysis_quiz5"),
                                             QStringLiteral("dl_pharmaceutics_design"),
                                             QStringLiteral("dl_pharm_midterm")};
        QTest::newRow("completed") << Filter::Completed << "personal_state=completed"
                                   << QStringList{doneCase, QStringLiteral("dl_natural_lab2")};
        QTest::newRow("all") << Filter::All << "personal_state=all"
                             << QStringList{doneCase,
                                            QStringLiteral("dl_biochem_reading"),
                                            labReport,
                                            QStringLiteral("dl_natural_lab2"),
                                            prelab,
                                            QStringLiteral("dl_analysis_quiz5"),
                                            QStringLiteral("dl_pharmaceutics_design"),
                                            QStringLiteral("dl_pharm_midterm")};
    }

    void loadsTheFilteredList()
    {
        QFETCH(Filter, filter);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        DeadlinesStore store(*clock);
        store.select(filter);
        if (filter == Filter::Open)
            await(store.load()); // already the filter: selecting it loads nothing
        QTRY_VERIFY(store.state().isLoaded());
        QCOMPARE(idsOf(store), ids);
        QCOMPARE(loads().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(loads()[0].value("query", std::string())), query);
        QCOMPARE(store.filter(), filter);
    }

    // Under "待完成" a done-mark takes the row away at once, and the service confirms it.
    void markDoneThenRestoreEndToEnd()
    {
        ToastLog toasts(shell->toasts());
        std::unique_ptr<DeadlinesStore> store = loadedStore();
        const Deadline shown = find(*store, prelab);

        Launched done = launch(store->update(shown, QStringLiteral("completed"), shell.get()));
        QVERIFY(!idsOf(*store).contains(prelab)); // before any answer
        QVERIFY(store->updatingIDs().contains(prelab));
        QTRY_VERIFY(done.done());
        QVERIFY(store->updatingIDs().isEmpty());
        QVERIFY(!idsOf(*store).contains(prelab));
        const std::vector<Json> sent = service->requestsTo(QStringLiteral("/deadlines/") + prelab + "/personal-state");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(jsonText(StudyService::bodyOf(sent[0]))),
                 QStringLiteral(R"({"personal_state":"completed"})"));
        QCOMPARE(toasts.texts(), std::vector<QString>{QStringLiteral("已标记为完成")});
        QTRY_COMPARE(badgeRefreshes(), std::size_t(1));

        // On the service: under "已完成" after a reload, and back to the to-do list from there.
        store->select(Filter::Completed);
        QTRY_VERIFY(store->state().isLoaded());
        QVERIFY(idsOf(*store).contains(prelab));
        await(store->update(find(*store, prelab), QStringLiteral("open"), shell.get()));
        QVERIFY(!idsOf(*store).contains(prelab));
        QCOMPARE(toasts.last(), std::optional(QStringLiteral("已恢复为待办")));
        QTRY_COMPARE(badgeRefreshes(), std::size_t(2));
        await(store->load());
        QVERIFY(!idsOf(*store).contains(prelab));
    }

    // A refused change brings the row back where it was and says why; the badges stay.
    void refusedChangeRollsBack()
    {
        ToastLog toasts(shell->toasts());
        std::unique_ptr<DeadlinesStore> store = loadedStore();
        const QStringList before = idsOf(*store);
        service->fail("PATCH", "deadlines/*", 500);

        await(store->update(find(*store, prelab), QStringLiteral("completed"), shell.get()));
        QCOMPARE(idsOf(*store), before);
        QCOMPARE(find(*store, prelab).personalState, QStringLiteral("open"));
        QCOMPARE(toasts.texts(), std::vector<QString>{QStringLiteral("服务端返回了错误（500）。")});
        QVERIFY(store->updatingIDs().isEmpty());
        QCOMPARE(badgeRefreshes(), std::size_t(0));
    }

    // Two done-marks, the first refused after the second was accepted: only the refused row goes
    // back, at its place among the rows now shown, and the accepted one stays done.
    void refusalPutsBackOnlyItsOwnRow_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::newRow("open: the done row stays away") << Filter::Open;
        QTest::newRow("all: the done row stays done") << Filter::All;
    }
    void refusalPutsBackOnlyItsOwnRow()
    {
        QFETCH(Filter, filter);
        ToastLog toasts(shell->toasts());
        std::unique_ptr<DeadlinesStore> store = loadedStore(filter);
        QStringList expected = idsOf(*store);
        if (filter == Filter::Open)
            expected.removeOne(labReport);
        service->fail("PATCH", "deadlines/" + prelab.toStdString() + "/personal-state", 500, {.hold = "refused"});

        const Launched refused = launch(store->update(find(*store, prelab), QStringLiteral("completed"), shell.get()));
        const Launched accepted =
            launch(store->update(find(*store, labReport), QStringLiteral("completed"), shell.get()));
        QTRY_VERIFY(accepted.done());
        QCOMPARE(toasts.texts(), std::vector<QString>{QStringLiteral("已标记为完成")});
        QVERIFY(!refused.done()); // the refusal comes last
        service->release("refused");
        QTRY_VERIFY_WITH_TIMEOUT(refused.done(), 10000);
        QCOMPARE(idsOf(*store), expected);
        QCOMPARE(find(*store, prelab).personalState, QStringLiteral("open"));
        if (filter == Filter::All)
            QCOMPARE(find(*store, labReport).personalState, QStringLiteral("completed"));
        QCOMPARE(toasts.last(), QStringLiteral("服务端返回了错误（500）。"));
        QVERIFY(store->updatingIDs().isEmpty());
    }

    // A deadline's id goes into the change's path as one segment; one that can be no segment
    // is refused before anything is sent, and the change rolls back like any failure.
    void idGoesIntoThePathAsOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sentAs"); // empty: nothing may be sent
        QTest::newRow("slash, query, fragment") << QStringLiteral("7/x?y#z") << QStringLiteral("7%2Fx%3Fy%23z");
        QTest::newRow("dot dot") << QStringLiteral("..") << QString();
    }

    void idGoesIntoThePathAsOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, sentAs);
        ToastLog toasts(shell->toasts());
        Json list = fixture(
            "{'items':[{'title':'t','personal_state':'open'},{'id':'d2','title':'u','personal_state':'open'}]}");
        list["items"][0]["id"] = id.toStdString();
        service->answer("GET", "deadlines", 200, list);
        service->answer("PATCH", "deadlines/*", 200, fixture("{'id':'x','title':'t','personal_state':'completed'}"));
        std::unique_ptr<DeadlinesStore> store = loadedStore();

        await(store->update(find(*store, id), QStringLiteral("completed"), shell.get()));
        QVERIFY(store->updatingIDs().isEmpty());
        if (sentAs.isEmpty()) {
            QCOMPARE(changes(), std::size_t(0));
            QCOMPARE(idsOf(*store), (QStringList{id, QStringLiteral("d2")}));
            QCOMPARE(toasts.texts().size(), std::size_t(1));
        } else {
            QCOMPARE(
                service->requestsTo(QStringLiteral("/api/v1/deadlines/") + sentAs + "/personal-state", "PATCH").size(),
                std::size_t(1));
            QCOMPARE(idsOf(*store), QStringList{QStringLiteral("d2")});
        }
    }

    // One change per deadline at a time: the second click sends nothing.
    void secondChangeWhileInFlightSendsNothing()
    {
        std::unique_ptr<DeadlinesStore> store = loadedStore(Filter::All);
        service->hold("PATCH", "deadlines/*", "first");
        const Deadline shown = find(*store, prelab);
        Launched first = launch(store->update(shown, QStringLiteral("completed"), shell.get()));
        Launched second = launch(store->update(shown, QStringLiteral("completed"), shell.get()));
        QVERIFY(second.done());
        QTRY_COMPARE(service->heldCount("first"), 1);
        service->release("first");
        QTRY_VERIFY(first.done());
        QCOMPARE(changes(), std::size_t(1));
        QVERIFY(store->updatingIDs().isEmpty());
    }

    // A reload or a filter switch while a change runs: its outcome is dropped whole, and what
    // shows is the newer list.
    void changeOutlivedByALoadIsDropped_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("switchFilter");
        QTest::newRow("confirmed, reload") << false << false;
        QTest::newRow("confirmed, filter switch") << false << true;
        QTest::newRow("refused, reload") << true << false;
        QTest::newRow("refused, filter switch") << true << true;
    }

    void changeOutlivedByALoadIsDropped()
    {
        QFETCH(bool, refused);
        QFETCH(bool, switchFilter);
        ToastLog toasts(shell->toasts());
        std::unique_ptr<DeadlinesStore> store = loadedStore();
        // The change's answer is held until the newer list is on show.
        if (refused)
            service->fail("PATCH", "deadlines/*", 500, {.hold = "change"});
        else
            service->hold("PATCH", "deadlines/*", "change");
        // The newer list, unlike the one the change began with.
        service->answer("GET", "deadlines", 200,
                        fixture("{'items':[{'id':'dl_new','title':'新','personal_state':'open'}]}"));

        Launched change = launch(store->update(find(*store, prelab), QStringLiteral("completed"), shell.get()));
        QTRY_COMPARE(changes(), std::size_t(1));
        if (switchFilter) {
            store->select(Filter::All);
            QTRY_VERIFY(store->state().isLoaded());
        } else {
            await(store->load());
        }
        QVERIFY(!change.done());
        service->release("change");
        QTRY_VERIFY(change.done());
        QTRY_VERIFY(store->state().isLoaded());
        QCOMPARE(idsOf(*store), QStringList{QStringLiteral("dl_new")});
        QVERIFY(toasts.texts().empty());
        QVERIFY(store->updatingIDs().isEmpty());
        QCOMPARE(badgeRefreshes(), std::size_t(0));
    }

    // Under "全部" a change keeps the row in place; the service's state wins over the one asked
    // for, while the toast follows the one asked for.
    void allKeepsTheRowAndShowsTheAnsweredState()
    {
        ToastLog toasts(shell->toasts());
        std::unique_ptr<DeadlinesStore> store = loadedStore(Filter::All);
        const QStringList before = idsOf(*store);
        service->answer("PATCH", "deadlines/dl_medchem_prelab/personal-state", 200,
                        fixture("{'id':'dl_medchem_prelab','title':'改过的标题','personal_state':'dismissed',"
                                "'is_overdue':true}"));

        Launched change = launch(store->update(find(*store, prelab), QStringLiteral("completed"), shell.get()));
        QCOMPARE(idsOf(*store), before);
        QCOMPARE(find(*store, prelab).personalState, QStringLiteral("completed"));
        QTRY_VERIFY(change.done());
        QCOMPARE(idsOf(*store), before);
        const Deadline &after = find(*store, prelab);
        QCOMPARE(after.personalState, QStringLiteral("dismissed"));
        QCOMPARE(after.title, QStringLiteral("阿司匹林合成 预习报告")); // only the state is taken over
        QCOMPARE(after.isOverdue, std::optional<bool>(false));
        QCOMPARE(toasts.texts(), std::vector<QString>{QStringLiteral("已标记为完成")});
    }

    // Restoring a deadline whose time has passed marks it overdue at once.
    void restoringAPassedDeadlineMarksItOverdue()
    {
        std::unique_ptr<DeadlinesStore> store = loadedStore(Filter::All);
        const Deadline done = find(*store, doneCase);
        QCOMPARE(done.isOverdue, std::optional<bool>(false));
        await(store->update(done, QStringLiteral("open"), shell.get()));
        QCOMPARE(find(*store, doneCase).isOverdue, std::optional<bool>(true));
    }

    // The filter on show selected again changes and sends nothing; another one shows "loading"
    // at once, the old list gone.
    void selectingFilters()
    {
        std::unique_ptr<DeadlinesStore> store = loadedStore();
        QSignalSpy changed(store.get(), &DeadlinesStore::changed);
        store->select(Filter::Open);
        QCOMPARE(changed.count(), 0);
        QVERIFY(store->state().isLoaded());
        QVERIFY(loads().empty());

        store->select(Filter::Completed);
        QVERIFY(store->state().isLoading());
        QTRY_VERIFY(store->state().isLoaded());
        QCOMPARE(loads().size(), std::size_t(1));
    }

    // A reload keeps the list until its answer; a failed one shows the failure in its place.
    void reloadKeepsTheListUntilItsAnswer()
    {
        std::unique_ptr<DeadlinesStore> store = loadedStore();
        service->fail("GET", "deadlines", 503, {.hold = "reload"});
        std::vector<bool> loadedSeen;
        connect(store.get(), &DeadlinesStore::changed, this, [&] { loadedSeen.push_back(store->state().isLoaded()); });
        Launched reload = launch(store->load());
        QTRY_COMPARE(service->heldCount("reload"), 1);
        QVERIFY(loadedSeen.empty()); // the list stays while the answer is on its way
        QVERIFY(store->state().isLoaded());
        service->release("reload");
        QTRY_VERIFY(reload.done());
        QCOMPARE(loadedSeen, std::vector<bool>{false});
        QVERIFY(store->state().isFailed());
        QVERIFY(!store->state().message().isEmpty());

        // The retry starts from "loading".
        await(store->load());
        QCOMPARE(loadedSeen, (std::vector<bool>{false, false, true}));
    }

    // A cancelled load (the screen went) leaves the state as it was: a "loading" stays.
    void cancelledLoadChangesNothing()
    {
        DeadlinesStore store(*clock);
        service->hold("GET", "deadlines", "load"); // answered only once the client goes
        Launched load = launch(store.load());
        QTRY_COMPARE(loads().size(), std::size_t(1));
        QVERIFY(store.state().isLoading());
        QSignalSpy changed(&store, &DeadlinesStore::changed);
        store.cancelLoad();
        QTRY_VERIFY(load.done());
        QVERIFY(store.state().isLoading());
        QCOMPARE(changed.count(), 0);
    }

    void filterValues()
    {
        for (Filter filter : DeadlinesStore::allFilters)
            QCOMPARE(DeadlinesStore::filterFrom(DeadlinesStore::rawValue(filter)), std::optional(filter));
        QCOMPARE(DeadlinesStore::filterFrom(QStringLiteral("dismissed")), std::nullopt);
        QCOMPARE(DeadlinesStore::filterFrom(QStringLiteral("Open")), std::nullopt);
    }
};

ORVANE_TEST_MAIN(TestDeadlinesStore)
#include "tst_deadlinesstore.moc"
