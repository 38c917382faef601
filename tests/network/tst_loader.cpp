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
    std::vector<QString> events;
    Loader<std::vector<Course>> list{[this] { events.push_back(describe()); }};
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

    QCoro::Task<LoadOutcome> load(const QString &kind)
    {
        QCoro::Task<std::vector<Course>> call = requests.run(kind, &OrvaneAPI::courses);
        return list.load(std::move(call));
    }
};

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

    // The next list request is answered with `count` courses after `delay`.
    void answerNext(int count, std::chrono::milliseconds delay)
    {
        service->answer("GET", "courses", 200, listOf(count), {.after = delay});
    }

private Q_SLOTS:
    // An older load, and sometimes a newer one started while it runs. Each answer that is to
    // arrive later is held far longer than the one before it can take, even on a starved machine.
    void overlappingLoads_data()
    {
        QTest::addColumn<int>("shown");       // courses on show before the older load, 0: none
        QTest::addColumn<int>("olderAnswer"); // courses the older load gets, -1: a failure
        QTest::addColumn<int>("olderDelayMs");
        QTest::addColumn<QString>("olderKind");
        QTest::addColumn<bool>("cancelOlder");
        QTest::addColumn<int>("newerAnswer"); // -1: no newer load
        QTest::addColumn<int>("newerDelayMs");
        QTest::addColumn<QString>("newerKind");
        QTest::addColumn<QStringList>("events"); // what is published and how the loads end
        QTest::addColumn<QString>("final");

        QTest::newRow("newer wins over an older one that finishes later")
            << 0 << 1 << 6000 << "a" << false << 2 << 0 << "b"
            << QStringList{"loading", "loading", "2", "newer: loaded", "older: superseded"} << "2";
        QTest::newRow("a superseded load publishes nothing")
            << 3 << 1 << 6000 << "list" << false << 2 << 3000 << "list"
            << QStringList{"3 refreshing", "3 refreshing", "older: superseded", "2", "newer: loaded"} << "2";
        QTest::newRow("failure with a list shown keeps the list")
            << 3 << -1 << 0 << "list" << false << -1 << 0 << ""
            << QStringList{"3 refreshing", "3", "older: failed with text"} << "3";
        QTest::newRow("first-load failure") << 0 << -1 << 0 << "list" << false << -1 << 0 << ""
                                            << QStringList{"loading", "failed", "older: failed with text"} << "failed";
        QTest::newRow("first-load cancel") << 0 << 1 << 6000 << "list" << true << -1 << 0 << ""
                                           << QStringList{"loading", "idle", "older: cancelled"} << "idle";
    }

    void overlappingLoads()
    {
        QFETCH(int, shown);
        QFETCH(int, olderAnswer);
        QFETCH(int, olderDelayMs);
        QFETCH(QString, olderKind);
        QFETCH(bool, cancelOlder);
        QFETCH(int, newerAnswer);
        QFETCH(int, newerDelayMs);
        QFETCH(QString, newerKind);
        QFETCH(QStringList, events);
        QFETCH(QString, final);

        PagedListStore store;
        if (shown > 0) {
            answerNext(shown, 0ms);
            QVERIFY(await(store.load(QString())).loaded());
        }
        store.events.clear();

        if (olderAnswer < 0)
            service->fail("GET", "courses", 503);
        else
            answerNext(olderAnswer, std::chrono::milliseconds(olderDelayMs));
        auto olderDone = std::make_shared<bool>(false);
        noteEnd(store.load(olderKind), &store, QStringLiteral("older"), olderDone);
        QTRY_COMPARE(listRequests(), std::size_t(shown > 0 ? 2 : 1));
        if (cancelOlder)
            store.requests.cancel(olderKind);

        auto newerDone = std::make_shared<bool>(newerAnswer < 0);
        if (newerAnswer >= 0) {
            answerNext(newerAnswer, std::chrono::milliseconds(newerDelayMs));
            noteEnd(store.load(newerKind), &store, QStringLiteral("newer"), newerDone);
        }
        QTRY_VERIFY_WITH_TIMEOUT(*olderDone && *newerDone, 30000);

        QCOMPARE(QStringList(store.events.begin(), store.events.end()), events);
        QCOMPARE(store.describe(), final);
    }
};

ORVANE_TEST_MAIN(TestLoader)
#include "tst_loader.moc"
