#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "network/Loader.h"
#include "network/OrvaneAPI/Courses.h"
#include "network/RequestScope.h"

#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

Json listOf(int count)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i)
        items.push_back(Json{{"id", "c" + std::to_string(i)}, {"name", "课程"}, {"code", "C"}, {"progress", 0}});
    return Json{{"items", items}};
}

// The course list as a store loads it, writing down what it publishes and how its loads end,
// in the order it happens.
struct PagedListStore
{
    explicit PagedListStore(LoaderPolicy policy = {})
        : list([this] { events.push_back(describe()); }, policy)
    {}

    std::vector<QString> events;
    Loader<std::vector<Course>> list;
    QString key; // the filter or tab on show, for a keyed list
    RequestScope requests;

    QString describe() const
    {
        const Loadable<std::vector<Course>> &state = list.state();
        QString text = state.isIdle()      ? QStringLiteral("idle")
                       : state.isLoading() ? QStringLiteral("loading")
                       : state.isFailed()  ? QStringLiteral("failed")
                                           : QString::number(state.value()->size());
        if (list.isRefreshing())
            text += QStringLiteral(" refreshing");
        return text;
    }

    QCoro::Task<LoadOutcome> load(const QString &kind, std::optional<LoaderPolicy> policy = std::nullopt)
    {
        QCoro::Task<std::vector<Course>> call = requests.run(kind, &OrvaneAPI::courses);
        if (policy)
            return list.load(std::move(call), *policy);
        return list.load(std::move(call));
    }
};

// A policy written as a row's words: "show-loading", "keep-state", "show-failure", "keep-on-cancel",
// "quiet".
LoaderPolicy policyFrom(const QStringList &words)
{
    LoaderPolicy policy;
    if (words.contains(QStringLiteral("show-loading")))
        policy.whileLoading = LoaderPolicy::WhileLoading::ShowLoading;
    if (words.contains(QStringLiteral("keep-state")))
        policy.whileLoading = LoaderPolicy::WhileLoading::KeepState;
    if (words.contains(QStringLiteral("show-failure")))
        policy.onFailure = LoaderPolicy::OnFailure::ShowFailure;
    if (words.contains(QStringLiteral("keep-on-cancel")))
        policy.onCancel = LoaderPolicy::OnCancel::KeepState;
    policy.quietRefresh = words.contains(QStringLiteral("quiet"));
    return policy;
}

QString endName(LoadOutcome::End end)
{
    switch (end) {
    case LoadOutcome::End::Loaded:
        return QStringLiteral("loaded");
    case LoadOutcome::End::Failed:
        return QStringLiteral("failed");
    case LoadOutcome::End::Cancelled:
        return QStringLiteral("cancelled");
    case LoadOutcome::End::Superseded:
        return QStringLiteral("superseded");
    }
    return {};
}

// A load that throws (a stale one let through as Superseded) is written down as such.
QCoro::Task<void> noteEnd(QCoro::Task<LoadOutcome> load, PagedListStore *store, QString name,
                          std::shared_ptr<bool> done)
{
    QString event = name + QStringLiteral(": ");
    try {
        const LoadOutcome outcome = co_await load;
        event += endName(outcome.end);
        if (!outcome.failure.isEmpty())
            event += QStringLiteral(" with text");
    } catch (...) {
        event += QStringLiteral("threw");
    }
    store->events.push_back(event);
    *done = true;
}

} // namespace

class TestLoader : public SignedInServiceTest
{
    Q_OBJECT

    std::size_t listRequests() { return service->requestCount("GET", "courses"); }

    // The next list request is answered with `count` courses, once `hold` is released when one is named.
    void answerNext(int count, const std::string &hold = {})
    {
        service->answer("GET", "courses", 200, listOf(count), {.hold = hold});
    }

    // Puts `shown` courses on show before a row's loads (0: nothing, below 0: a failure).
    bool prime(PagedListStore &store, int shown)
    {
        if (shown > 0) {
            answerNext(shown);
            return await(store.load(QString())).loaded();
        }
        if (shown < 0) {
            service->fail("GET", "courses", 503);
            return await(store.load(QString())).end == LoadOutcome::End::Failed;
        }
        return true;
    }

private Q_SLOTS:
    // An older load, and sometimes a newer one started while it runs. An answer that is to arrive
    // later is held until the other load has ended.
    void overlappingLoads_data()
    {
        QTest::addColumn<int>("shown");       // courses on show before the older load, 0: none
        QTest::addColumn<int>("olderAnswer"); // courses the older load gets, -1: a failure
        QTest::addColumn<bool>("olderHeld");
        QTest::addColumn<QString>("olderKind");
        QTest::addColumn<bool>("cancelOlder");
        QTest::addColumn<int>("newerAnswer"); // -1: no newer load
        QTest::addColumn<bool>("newerHeld");
        QTest::addColumn<QString>("newerKind");
        QTest::addColumn<QStringList>("events"); // what is published and how the loads end
        QTest::addColumn<QString>("final");

        QTest::newRow("newer wins over an older one that finishes later")
            << 0 << 1 << true << "a" << false << 2 << false << "b"
            << QStringList{"loading", "loading", "2", "newer: loaded", "older: superseded"} << "2";
        QTest::newRow("a superseded load publishes nothing")
            << 3 << 1 << true << "list" << false << 2 << true << "list"
            << QStringList{"3 refreshing", "3 refreshing", "older: superseded", "2", "newer: loaded"} << "2";
        QTest::newRow("failure with a list shown keeps the list")
            << 3 << -1 << false << "list" << false << -1 << false << ""
            << QStringList{"3 refreshing", "3", "older: failed with text"} << "3";
        QTest::newRow("first-load failure") << 0 << -1 << false << "list" << false << -1 << false << ""
                                            << QStringList{"loading", "failed", "older: failed with text"} << "failed";
        QTest::newRow("first-load cancel") << 0 << 1 << true << "list" << true << -1 << false << ""
                                           << QStringList{"loading", "idle", "older: cancelled"} << "idle";
    }

    void overlappingLoads()
    {
        QFETCH(int, shown);
        QFETCH(int, olderAnswer);
        QFETCH(bool, olderHeld);
        QFETCH(QString, olderKind);
        QFETCH(bool, cancelOlder);
        QFETCH(int, newerAnswer);
        QFETCH(bool, newerHeld);
        QFETCH(QString, newerKind);
        QFETCH(QStringList, events);
        QFETCH(QString, final);

        PagedListStore store;
        QVERIFY(prime(store, shown));
        store.events.clear();

        if (olderAnswer < 0)
            service->fail("GET", "courses", 503);
        else
            answerNext(olderAnswer, olderHeld ? "older" : "");
        auto olderDone = std::make_shared<bool>(false);
        noteEnd(store.load(olderKind), &store, QStringLiteral("older"), olderDone);
        QTRY_COMPARE(listRequests(), std::size_t(shown > 0 ? 2 : 1));
        if (cancelOlder)
            store.requests.cancel(olderKind);

        auto newerDone = std::make_shared<bool>(newerAnswer < 0);
        if (newerAnswer >= 0) {
            answerNext(newerAnswer, newerHeld ? "newer" : "");
            noteEnd(store.load(newerKind), &store, QStringLiteral("newer"), newerDone);
        }
        // A held answer goes out once the other load has ended (a cancelled or superseded load's
        // request is gone by then, and its answer with it).
        if (newerHeld) {
            QTRY_VERIFY_WITH_TIMEOUT(*olderDone, 30000);
            service->release("newer");
        } else if (olderHeld && newerAnswer >= 0) {
            QTRY_VERIFY_WITH_TIMEOUT(*newerDone, 30000);
            service->release("older");
        }
        QTRY_VERIFY_WITH_TIMEOUT(*olderDone && *newerDone, 30000);

        QCOMPARE(QStringList(store.events.begin(), store.events.end()), events);
        QCOMPARE(store.describe(), final);
    }

    // What the stores that hand-rolled their loads needed: a load wanted only while its key
    // holds, a key switch that shows loading at once, a cancel that leaves the state, a quiet
    // refresh, and one load with a policy of its own. A keyed list with `shown` courses on show
    // (0: none) starts one load; `during` happens while it runs.
    void keyedAndPolicies_data()
    {
        QTest::addColumn<QStringList>("policy");     // the loader's own
        QTest::addColumn<QStringList>("loadPolicy"); // this load's, when not empty
        QTest::addColumn<int>("shown");              // -1: a failure
        QTest::addColumn<int>("answer");             // courses the load gets, -1: a failure
        QTest::addColumn<QString>("during");         // "", "key", "forget", "forget-loading", "cancel"
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("final");

        const QStringList none;
        QTest::newRow("an answer for another key is dropped, the list stays")
            << none << none << 3 << 1 << "key" << QStringList{"3 refreshing", "3", "load: superseded"} << "3";
        QTest::newRow("a failure for another key neither rolls back nor fails")
            << QStringList{"show-failure"} << none << 3 << -1 << "key"
            << QStringList{"3 refreshing", "3", "load: superseded"} << "3";
        QTest::newRow("a key switch shows loading at once and drops the old key's answer")
            << none << none << 3 << 1 << "forget-loading" << QStringList{"3 refreshing", "loading", "load: superseded"}
            << "loading";
        QTest::newRow("a cancelled first load keeps loading when asked to")
            << QStringList{"keep-on-cancel"} << none << 0 << 1 << "cancel"
            << QStringList{"loading", "loading", "load: cancelled"} << "loading";
        QTest::newRow("a cancelled load that hid the list keeps loading when asked to")
            << QStringList{"show-loading", "keep-on-cancel"} << none << 3 << 1 << "cancel"
            << QStringList{"loading", "loading", "load: cancelled"} << "loading";
        QTest::newRow("a quiet refresh publishes only its new value")
            << QStringList{"quiet"} << none << 3 << 2 << "" << QStringList{"2", "load: loaded"} << "2";
        QTest::newRow("a quiet refresh that fails publishes nothing")
            << QStringList{"quiet"} << none << 3 << -1 << "" << QStringList{"load: failed with text"} << "3";
        QTest::newRow("a load that keeps the state leaves a failure on show until its answer")
            << QStringList{"keep-state", "quiet"} << none << -1 << 2 << "" << QStringList{"2", "load: loaded"} << "2";
        QTest::newRow("a load that keeps the state and fails shows only its own failure")
            << QStringList{"keep-state", "quiet"} << none << -1 << -1 << ""
            << QStringList{"failed", "load: failed with text"} << "failed";
        QTest::newRow("a load that keeps the state keeps the list when it fails")
            << QStringList{"keep-state", "quiet"} << none << 3 << -1 << "" << QStringList{"load: failed with text"}
            << "3";
        QTest::newRow("one load's own policy shows its failure over the list")
            << none << QStringList{"show-failure"} << 3 << -1 << ""
            << QStringList{"3 refreshing", "failed", "load: failed with text"} << "failed";
        QTest::newRow("a quiet load of its own keeps the list a failure would replace")
            << QStringList{"show-failure"} << QStringList{"quiet"} << 3 << -1 << ""
            << QStringList{"load: failed with text"} << "3";
    }

    void keyedAndPolicies()
    {
        QFETCH(QStringList, policy);
        QFETCH(QStringList, loadPolicy);
        QFETCH(int, shown);
        QFETCH(int, answer);
        QFETCH(QString, during);
        QFETCH(QStringList, events);
        QFETCH(QString, final);

        PagedListStore store(policyFrom(policy));
        store.key = QStringLiteral("open");
        store.list.keyedBy([&store] { return store.key; });
        QVERIFY(prime(store, shown));
        store.events.clear();
        const quint64 generation = store.list.generation();

        // Held for a cancel to meet it in flight; a cancel aborts it at once.
        const std::string hold = during == QLatin1String("cancel") ? "load" : "";
        if (answer < 0)
            service->fail("GET", "courses", 503, {.hold = hold});
        else
            answerNext(answer, hold);
        const std::optional<LoaderPolicy> own =
            loadPolicy.isEmpty() ? std::nullopt : std::optional<LoaderPolicy>(policyFrom(loadPolicy));
        auto done = std::make_shared<bool>(false);
        noteEnd(store.load(QStringLiteral("list"), own), &store, QStringLiteral("load"), done);
        QVERIFY(store.list.generation() > generation);
        if (during == QLatin1String("key")) {
            store.key = QStringLiteral("completed");
        } else if (during == QLatin1String("forget-loading")) {
            store.key = QStringLiteral("completed");
            store.list.forget(LoaderPolicy::Forget::ShowLoading);
        } else if (during == QLatin1String("cancel")) {
            QTRY_COMPARE(listRequests(), std::size_t(shown != 0 ? 2 : 1));
            store.requests.cancel(QStringLiteral("list"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(*done, 30000);

        QCOMPARE(QStringList(store.events.begin(), store.events.end()), events);
        QCOMPARE(store.describe(), final);
    }

    // A change made to the list on show publishes it; with nothing on show it touches nothing.
    void editChangesOnlyAValueOnShow()
    {
        PagedListStore store;
        int calls = 0;
        QVERIFY(!store.list.edit([&calls](std::vector<Course> &) { ++calls; }));
        QCOMPARE(calls, 0);
        QVERIFY(store.events.empty());

        answerNext(3);
        QVERIFY(await(store.load(QString())).loaded());
        store.events.clear();
        QVERIFY(store.list.edit([](std::vector<Course> &courses) { courses.pop_back(); }));
        QCOMPARE(QStringList(store.events.begin(), store.events.end()), QStringList{"2"});
    }
};

ORVANE_TEST_MAIN(TestLoader)
#include "tst_loader.moc"
