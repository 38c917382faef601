#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/CoursesTestSupport.h"
#include "features/courses/CourseDetailStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const std::string statusPath = "courses/c_pharmacology/generation-status";

// Keeps the run going until it ends, moving the clock on each time it sleeps; the number of
// sleeps it took.
int driveToEnd(ManualSleepClock &clock, const Launched &run, int limit = 12)
{
    int sleeps = 0;
    while (!run.done() && sleeps < limit) {
        if (!QTest::qWaitFor([&] { return run.done() || clock.isSleeping(); }, 10000))
            break;
        if (clock.isSleeping()) {
            clock.advance(CourseDetailStore::pollInterval);
            ++sleeps;
        }
    }
    return sleeps;
}

std::vector<QString> idsOf(const std::vector<LogicalCourseware> &units)
{
    std::vector<QString> ids;
    for (const auto &unit : units)
        ids.push_back(unit.id);
    return ids;
}

} // namespace

class TestCourseDetailStore : public SignedInServiceTest
{
    Q_OBJECT

    std::size_t requests(const QString &suffix) { return service->requestsTo(suffix, "GET").size(); }

private Q_SLOTS:
    // The seeded course in mid-generation publishes one lesson per poll, 2 → 5 of 5: the course
    // is fetched again only after the polls whose published count changed, 4 s apart, and the
    // run ends with the poll that reports all five.
    void monitorFollowsPublishingToTheEnd()
    {
        ManualSleepClock clock;
        CourseDetailStore store(clock);
        await(store.load(QStringLiteral("c_toxicology")));
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.state().value()->lessons->size(), std::size_t(2));
        QCOMPARE(idsOf(store.pendingCourseware()), (std::vector<QString>{"lc_tox_ch3", "lc_tox_ch4", "lc_tox_ch5"}));
        service->clearLog();

        Launched run = launch(store.monitorGeneration(QStringLiteral("c_toxicology")));
        QCOMPARE(driveToEnd(clock, run), 3);
        QVERIFY(run.done());
        const std::string status = "courses/c_toxicology/generation-status";
        const std::string pending = "logical-courseware";
        const std::string course = "courses/c_toxicology";
        QCOMPARE(loggedPaths(service->log()), (std::vector<std::string>{status, pending,         // 2 of 5: nothing new
                                                                        status, pending, course, // 3
                                                                        status, pending, course, // 4
                                                                        status, pending, course})); // 5: the end
        QCOMPARE(clock.asked(), (std::vector<std::chrono::milliseconds>{4s, 4s, 4s}));
        QCOMPARE(store.state().value()->lessons->size(), std::size_t(5));
        QCOMPARE(store.generation()->published, qint64(5));
        QVERIFY(store.pendingCourseware().empty());
    }

    // When a run ends: the statuses a service keeps giving, and how many it asks for.
    void monitorEnds_data()
    {
        QTest::addColumn<QByteArray>("course");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("statusRequests");
        const QByteArray noLessonsYet = jq("{'state':'idle','total':0,'published':0,'running':0,'failed':0,"
                                           "'remaining':0,'queued':0,'not_queued':0,'overall_progress':0}");
        QTest::newRow("total 0, empty lesson list expects lessons")
            << jq("{'id':'c_pharmacology','name':'n','code':'c','progress':0,'lessons':[]}") << noLessonsYet << 4;
        QTest::newRow("total 0, pending courseware expects lessons")
            << jq("{'id':'c_pharmacology','name':'n','code':'c','progress':0,'pending_count':2}") << noLessonsYet << 4;
        QTest::newRow("total 0, nothing expected")
            << jq("{'id':'c_pharmacology','name':'n','code':'c','progress':0,'pending_count':0}") << noLessonsYet << 1;
        const QByteArray oneLesson = jq("{'id':'c_pharmacology','name':'n','code':'c','progress':0,"
                                        "'lessons':[{'id':'l1','course_id':'c_pharmacology','title':'t'}]}");
        QTest::newRow("a failed lesson") << oneLesson
                                         << jq("{'state':'running','total':3,'published':1,'running':1,'failed':1,'"
                                               "remaining':2,'queued':0,'not_queued':0,'overall_progress':50}")
                                         << 1;
        QTest::newRow("idle below total") << oneLesson
                                          << jq("{'state':'idle','total':3,'published':1,'running':0,'failed':0,'"
                                                "remaining':2,'queued':0,'not_queued':0,'overall_progress':33}")
                                          << 1;
        QTest::newRow("awaiting approval")
            << oneLesson
            << jq("{'state':'awaiting_approval','total':3,'published':1,'running':0,'failed':0,"
                  "'awaiting_approval':1,'remaining':2,'queued':0,'not_queued':0,'overall_progress':60}")
            << 1;
        QTest::newRow("all published") << oneLesson
                                       << jq("{'state':'running','total':1,'published':1,'running':0,'failed':0,'"
                                             "remaining':0,'queued':0,'not_queued':0,'overall_progress':100}")
                                       << 1;
    }

    void monitorEnds()
    {
        QFETCH(QByteArray, course);
        QFETCH(QByteArray, status);
        QFETCH(int, statusRequests);
        service->answer("GET", "courses/c_pharmacology", 200, jsonFrom(course.toStdString()),
                        {.times = StudyService::untilCleared});
        service->answer("GET", statusPath, 200, jsonFrom(status.toStdString()), {.times = StudyService::untilCleared});
        ManualSleepClock clock;
        CourseDetailStore store(clock);
        await(store.load(QStringLiteral("c_pharmacology")));
        service->clearLog();
        Launched run = launch(store.monitorGeneration(QStringLiteral("c_pharmacology")));
        driveToEnd(clock, run);
        QVERIFY(run.done());
        QCOMPARE(int(requests(QString::fromStdString("/" + statusPath))), statusRequests);
        QVERIFY(store.generation().has_value()); // the last status stays
        QCOMPARE(requests(QStringLiteral("/courses/c_pharmacology")), std::size_t(0));
    }

    // A poll that fails ends the run without a word: what was shown stays.
    void failedPollEndsSilently()
    {
        ManualSleepClock clock;
        CourseDetailStore store(clock);
        await(store.load(QStringLiteral("c_toxicology")));
        service->fail("GET", "courses/c_toxicology/generation-status", 503);
        service->clearLog();
        Launched run = launch(store.monitorGeneration(QStringLiteral("c_toxicology")));
        QTRY_VERIFY(run.done());
        QVERIFY(!store.generation());
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.state().value()->lessons->size(), std::size_t(2));
        QCOMPARE(loggedPaths(service->log()), std::vector<std::string>{"courses/c_toxicology/generation-status"});
        QVERIFY(clock.asked().empty());
    }

    // Starting a run ends the one before at its next check, without a request of its own.
    void secondRunEndsTheFirst()
    {
        ManualSleepClock clock;
        CourseDetailStore store(clock);
        await(store.load(QStringLiteral("c_pharmacology"))); // running: 1 of 3 published
        service->clearLog();
        Launched first = launch(store.monitorGeneration(QStringLiteral("c_pharmacology")));
        QTRY_VERIFY(clock.isSleeping());
        Launched second = launch(store.monitorGeneration(QStringLiteral("c_pharmacology")));
        QTRY_COMPARE(clock.pending().size(), std::size_t(2));
        QCOMPARE(requests(QString::fromStdString("/" + statusPath)), std::size_t(2));
        clock.advance(CourseDetailStore::pollInterval);
        QTRY_VERIFY(first.done());
        QTRY_COMPARE(clock.pending().size(), std::size_t(1)); // only the second sleeps again
        QCOMPARE(requests(QString::fromStdString("/" + statusPath)), std::size_t(3));
        QVERIFY(!second.done());
        store.cancelWork(); // the page goes
        QTRY_VERIFY(second.done());
        QVERIFY(!clock.isSleeping());
    }

    // The course and the pending courseware are asked for together.
    void loadSendsBothRequestsAtOnce()
    {
        CourseDetailStore store;
        service->hold("GET", "courses/c_pharmacology", "course", StudyService::untilCleared);
        Launched load = launch(store.load(QStringLiteral("c_pharmacology")));
        // Sent one after the other, the pending list would wait for the course's held answer.
        QTRY_COMPARE(requests(QStringLiteral("/logical-courseware")), std::size_t(1));
        QCOMPARE(requests(QStringLiteral("/courses/c_pharmacology")), std::size_t(1));
        QVERIFY(store.state().isLoading());
        store.cancelWork();
        QTRY_VERIFY(load.done());
        QVERIFY(store.state().isIdle()); // a cancelled first load shows nothing, not a failure
        QCOMPARE(service->requestsTo(QStringLiteral("/logical-courseware"))[0].value("query", std::string()),
                 std::string("state=pending"));
        service->clearFaults();
    }

    // The pending list keeps this course's entries, in the service's order.
    void pendingListIsThisCourses()
    {
        CourseDetailStore store;
        await(store.load(QStringLiteral("c_pharmacology")));
        QCOMPARE(idsOf(store.pendingCourseware()), (std::vector<QString>{"lc_pharm_ch4", "lc_pharm_ch5"}));
        CourseDetailStore other;
        await(other.load(QStringLiteral("c_pharmaceutics")));
        QVERIFY(other.state().isLoaded());
        QVERIFY(other.pendingCourseware().empty());
    }

    // The pending list failing fails the load, although the course arrived.
    void pendingFailureFailsTheLoad()
    {
        CourseDetailStore store;
        service->fail("GET", "logical-courseware", 503);
        await(store.load(QStringLiteral("c_pharmacology")));
        QVERIFY(store.state().isFailed());
        QVERIFY(!store.state().message().isEmpty());
        QCOMPARE(requests(QStringLiteral("/courses/c_pharmacology")), std::size_t(1));
    }

    // Loading the course on show again keeps it on screen while the answer is on its way; a
    // failing answer then replaces it.
    void reloadingTheShownCourseKeepsIt()
    {
        CourseDetailStore store;
        await(store.load(QStringLiteral("c_pharmacology")));
        std::vector<bool> shown;
        connect(&store, &CourseDetailStore::changed, this, [&] { shown.push_back(store.state().isLoaded()); });
        service->hold("GET", "courses/c_pharmacology", "reload");
        Launched reload = launch(store.load(QStringLiteral("c_pharmacology")));
        // The reload has begun and waits for its answer: the course stays meanwhile.
        QVERIFY(!reload.done());
        QVERIFY(store.state().isLoaded());
        QTRY_COMPARE(service->heldCount("reload"), 1);
        QVERIFY(store.state().isLoaded());
        service->release("reload");
        QTRY_VERIFY(reload.done());
        QCOMPARE(shown, std::vector<bool>{true});

        service->fail("GET", "courses/c_pharmacology", 503);
        await(store.load(QStringLiteral("c_pharmacology")));
        QVERIFY(store.state().isFailed());
    }

    // An earlier course's late outcome never replaces the course loaded after it.
    void staleOutcomeKeepsTheNewerCourse_data()
    {
        QTest::addColumn<bool>("staleFails");
        QTest::newRow("stale success") << false;
        QTest::newRow("stale failure") << true;
    }

    void staleOutcomeKeepsTheNewerCourse()
    {
        QFETCH(bool, staleFails);
        // Held until the newer load has ended.
        if (staleFails)
            service->fail("GET", "courses/c_medchem", 503, {.hold = "older"});
        else
            service->hold("GET", "courses/c_medchem", "older");
        CourseDetailStore store;
        Launched older = launch(store.load(QStringLiteral("c_medchem")));
        QTRY_COMPARE(service->heldCount("older"), 1);
        Launched newer = launch(store.load(QStringLiteral("c_pharmacology")));
        QTRY_VERIFY(newer.done());
        QVERIFY(!older.done());
        QCOMPARE(store.state().value()->id, QStringLiteral("c_pharmacology"));
        service->release("older");
        QTRY_VERIFY_WITH_TIMEOUT(older.done(), 30000);
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.state().value()->id, QStringLiteral("c_pharmacology"));
        QCOMPARE(idsOf(store.pendingCourseware()), (std::vector<QString>{"lc_pharm_ch4", "lc_pharm_ch5"}));
    }

    // After a failed load, a poll that reports lessons brings the course back on show.
    void monitorRecoversAFailedLoad()
    {
        ManualSleepClock clock;
        CourseDetailStore store(clock);
        service->fail("GET", "courses/c_toxicology", 503);
        await(store.load(QStringLiteral("c_toxicology")));
        QVERIFY(store.state().isFailed());
        Launched run = launch(store.monitorGeneration(QStringLiteral("c_toxicology")));
        QTRY_VERIFY(clock.isSleeping()); // still generating: the run goes on
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.state().value()->id, QStringLiteral("c_toxicology"));
        store.cancelWork();
        QTRY_VERIFY(run.done());
    }
};

ORVANE_TEST_MAIN(TestCourseDetailStore)
#include "tst_coursedetailstore.moc"
