#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "design/ErrorState.h"
#include "design/PillButton.h"
#include "features/agent/CourseAgentComposer.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentModeCard.h"
#include "features/agent/CourseAgentStore.h"
#include "features/agent/CourseAgentTestSupport.h"
#include "network/Session.h"

#include <QPushButton>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

using View = CourseAgentConversation::View;
using Main = CourseAgentConversation::Main;
using Sections = CourseAgentConversation::Sections;

Q_DECLARE_METATYPE(Sections)

namespace {

Json eventChunk(const std::string &id, int delayMs = 0)
{
    const Json event{{"id", id},
                     {"sequence", 1},
                     {"event_type", "stage_progress"},
                     {"data", Json{{"stage", "lesson_write"}, {"message", "撰写中"}}},
                     {"created_at", "2026-12-14T08:00:00.000Z"}};
    return Json{{"text", "event: message\ndata: " + jsonText(event) + "\n\n"}, {"delay_ms", delayMs}};
}

// A connection that stays open without a word for as long as any test runs.
Json silence()
{
    return Json{{"text", ": keep-alive\n\n"}, {"delay_ms", 600000}};
}

using Pane = AgentPane;

} // namespace

class TestCourseAgentConversation : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // What the pane shows of a loaded courseware, by thread and job state.
    void sections_data()
    {
        // "none": no thread; "": a thread without a job; else the job's state ("+": with a lesson id).
        QTest::addColumn<QString>("thread");
        QTest::addColumn<bool>("published");
        QTest::addColumn<Sections>("expected");

        const auto make = [](Main main, bool run, bool approval, bool retry, bool publishedCard, bool stop) {
            return Sections{main, run, run, approval, retry, publishedCard, stop};
        };
        QTest::newRow("no thread") << QStringLiteral("none") << false
                                   << make(Main::Setup, false, false, false, false, false);
        QTest::newRow("no thread, published")
            << QStringLiteral("none") << true << make(Main::PublishedCard, false, false, false, true, false);
        QTest::newRow("thread without a job")
            << QString() << false << make(Main::Conversation, false, false, false, false, false);
        QTest::newRow("thread without a job, published")
            << QString() << true << make(Main::Conversation, false, false, false, true, false);
        for (const char *state : {"queued", "running", "cancel_requested"})
            QTest::newRow(state) << QString::fromLatin1(state) << false
                                 << make(Main::Conversation, true, false, false, false, true);
        QTest::newRow("awaiting_approval") << QStringLiteral("awaiting_approval") << false
                                           << make(Main::Conversation, true, true, false, false, false);
        QTest::newRow("failed") << QStringLiteral("failed") << false
                                << make(Main::Conversation, true, false, true, false, false);
        QTest::newRow("cancelled, published")
            << QStringLiteral("cancelled") << true << make(Main::Conversation, true, false, true, true, false);
        QTest::newRow("succeeded with a lesson id")
            << QStringLiteral("succeeded+") << false << make(Main::Conversation, true, false, false, true, false);
        QTest::newRow("succeeded, no lesson known")
            << QStringLiteral("succeeded") << false << make(Main::Conversation, true, false, false, false, false);
        QTest::newRow("unknown state") << QStringLiteral("paused") << false
                                       << make(Main::Conversation, true, false, false, false, false);
    }

    void sections()
    {
        QFETCH(QString, thread);
        QFETCH(bool, published);
        QFETCH(Sections, expected);

        LogicalCourseware courseware;
        courseware.id = QStringLiteral("lc1");
        if (published)
            courseware.lesson = LogicalCourseware::PublishedLesson{QStringLiteral("l1"), QStringLiteral("课"),
                                                                   QStringLiteral("published")};
        std::optional<AgentThread> record;
        if (thread != u"none") {
            record.emplace();
            record->id = QStringLiteral("t1");
            if (!thread.isEmpty()) {
                AgentJob job;
                job.id = QStringLiteral("j1");
                job.state = thread;
                if (job.state.endsWith(u'+')) {
                    job.state.chop(1);
                    job.resultLessonId = QStringLiteral("l9");
                }
                record->latestJob = job;
            }
        }
        QCOMPARE(CourseAgentConversation::sectionsFor(record, courseware), expected);
    }

    // The first load fails: the error state with the service's text and one toast of it; the same
    // failure again is no new error, so no second toast; the retry that works shows the setup.
    void firstLoadFailure()
    {
        service->fail("GET", "logical-courseware/lc_pharm_ch4", 503, {.times = 2});
        Pane pane(QStringLiteral("lc_pharm_ch4"));
        QVERIFY(pane.shown());
        QCOMPARE(pane.pane->view(), View::Error);
        const QList<ErrorState *> errors = shownOf<ErrorState>(pane.pane.get());
        QCOMPARE(errors.size(), 1);
        const QString text = errors.front()->messageLabel()->text();
        QVERIFY(!text.isEmpty());
        QCOMPARE(pane.toasts.texts(), std::vector<QString>{text});

        errors.front()->retryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("GET", "logical-courseware/lc_pharm_ch4"), std::size_t(2),
                                  15000);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isLoading(), 15000);
        QCOMPARE(pane.pane->view(), View::Error);
        QCOMPARE(pane.toasts.texts().size(), std::size_t(1));

        shownOf<ErrorState>(pane.pane.get()).front()->retryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(pane.pane->view(), View::Workspace, 15000);
        QVERIFY(shows(pane.pane.get(), CourseAgentConversation::setupTitle));
        QCOMPARE(pane.changes, 0); // still no job
    }

    // Shown again (back from a lesson on top), the pane loads anew behind the workspace it shows.
    void reloadKeepsWorkspace()
    {
        Pane pane(QStringLiteral("lc_pharm_ch4"));
        QVERIFY(pane.shown());
        QCOMPARE(pane.pane->view(), View::Workspace);
        service->hold("GET", "logical-courseware/lc_pharm_ch4", "courseware", StudyService::untilCleared);
        pane.pane->hide();
        pane.pane->show();
        QVERIFY(pane.store().isLoading());
        QCOMPARE(pane.pane->view(), View::Workspace);
        QVERIFY(shows(pane.pane.get(), CourseAgentConversation::setupTitle));
        QVERIFY(!shows(pane.pane.get(), QStringLiteral("正在恢复 Orvane Intelligence 会话…")));
        service->clearFaults();
    }

    // The owner hears of the job's state after the first load and on each change of it, not when
    // only other parts of the thread change; events scroll the pane to its end, the first showing
    // does not; a second stop while the first is on its way sends nothing.
    void runningJob()
    {
        service->scriptStream("GET", runningEvents, Json::array({eventChunk("e1"), eventChunk("e2", 50), silence()}));
        Pane pane(QStringLiteral("lc_pharm_ch5"));
        // The scrolls asked for by the time the workspace first shows, before any event: the
        // pane's own observer runs first, so this reads what the first showing did.
        std::optional<int> scrolledAtStart;
        QObject::connect(&pane.store(), &CourseAgentStore::changed, pane.pane.get(), [&] {
            if (!scrolledAtStart && pane.pane->view() == View::Workspace && pane.store().events().empty())
                scrolledAtStart = pane.pane->scrollRequests();
        });
        QVERIFY(pane.shown());
        QCOMPARE(pane.pane->view(), View::Workspace);
        QCOMPARE(pane.changes, 1);
        QVERIFY(pane.pane->section(QStringLiteral("agentRunRecord"))->isVisibleTo(pane.pane.get()));
        QVERIFY(!shows(pane.pane.get(), CourseAgentConversation::setupTitle));

        QTRY_COMPARE_WITH_TIMEOUT(pane.store().events().size(), std::size_t(2), 15000);
        QCOMPARE(scrolledAtStart, std::optional<int>(0));
        QVERIFY(pane.pane->scrollRequests() > 0);
        // The progress events ask for a refresh; the thread comes back unchanged in state.
        pane.clock.advance(std::chrono::hours(1));
        QTRY_VERIFY_WITH_TIMEOUT(service->requestCount("GET", "agent-threads/at_pharm_ch5") >= 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(pane.clock.pending().empty(), 15000);
        QCOMPARE(pane.changes, 1);

        PillButton *stop = pane.pane->stopButton();
        QVERIFY(stop->isVisibleTo(pane.pane.get()));
        QCOMPARE(stop->title(), QStringLiteral("停止"));
        QCOMPARE(stop->toolTip(), QStringLiteral("安全停止本次生成，记录会保留"));
        service->clearLog();
        service->hold("POST", "agent-jobs/job_pharm_ch5/cancel", "cancel");
        stop->click();
        QVERIFY(pane.store().isSubmitting());
        QVERIFY(stop->isLoading());
        stop->click();
        pane.store().cancel();
        service->release("cancel");
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isSubmitting(), 15000);
        QCOMPARE(service->requestCount("POST", "agent-jobs/job_pharm_ch5/cancel"), std::size_t(1));
        const Json log = service->log();
        QStringList order;
        for (const Json &entry : log)
            order << QString::fromStdString(entry.value("method", std::string()) + " " +
                                            entry.value("path", std::string()));
        QVERIFY2(order.indexOf(QStringLiteral("POST /api/v1/agent-jobs/job_pharm_ch5/cancel")) <
                     order.lastIndexOf(QStringLiteral("GET /api/v1/agent-threads/at_pharm_ch5")),
                 qPrintable(order.join(u',')));
        QCOMPARE(pane.store().thread()->latestJob->state, QStringLiteral("cancelled"));
        QCOMPARE(pane.changes, 2);
        QVERIFY(!stop->isVisibleTo(pane.pane.get()));
        QVERIFY(pane.pane->section(QStringLiteral("agentRetryCard"))->isVisibleTo(pane.pane.get()));
        QVERIFY(pane.toasts.texts().empty());
    }

    // A load that was out while a message went through answers with the thread as it was before:
    // the job the message started stays, and the composer does not come back for a second run.
    void loadOutlivedByASend()
    {
        service->scriptStream("GET", "agent-jobs/*", Json::array({silence()}), StudyService::untilCleared);
        Pane pane(QStringLiteral("lc_pharm_ch4"));
        QVERIFY(pane.shown());
        pane.pane->startButton()->click(); // guided: the agent waits for the student
        QTRY_VERIFY_WITH_TIMEOUT(pane.store().thread() && !pane.store().isSubmitting(), 15000);
        CourseAgentComposer *composer = pane.pane->composer();
        QTRY_VERIFY_WITH_TIMEOUT(composer->isVisibleTo(pane.pane.get()), 15000);

        // Shown again: the new load's thread list, as it is before the message, is held while
        // the message lands.
        const Json before = fetched(QStringLiteral("agent-threads/") + pane.store().thread()->id);
        service->answer("GET", "agent-threads", 200, Json{{"items", Json::array({before})}}, {.hold = "load"});
        service->clearLog();
        pane.pane->hide();
        pane.pane->show();
        QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("GET", "agent-threads"), std::size_t(1), 15000);
        composer->setPrompt(QStringLiteral("先讲机制"));
        composer->send();
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isSubmitting(), 15000);
        const std::optional<QString> job = pane.store().jobID();
        QVERIFY(job);
        QVERIFY2(pane.store().isLoading(), "the message landed after the held load: nothing overlapped");
        QVERIFY(!composer->isVisibleTo(pane.pane.get()));

        service->release("load");
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isLoading(), 15000);
        QCOMPARE(pane.store().jobID(), job);
        QVERIFY(pane.store().isRunning());
        QVERIFY(!composer->isVisibleTo(pane.pane.get()));
        QVERIFY(pane.pane->section(QStringLiteral("agentRunRecord"))->isVisibleTo(pane.pane.get()));
        service->clearFaults();
    }

    // A new stream key closes the connection before (the service sees it go) and opens one.
    void newEpochReconnects()
    {
        service->scriptStream("GET", runningEvents, Json::array({silence()}));
        service->scriptStream("GET", runningEvents, Json::array({silence()}));
        Pane pane(QStringLiteral("lc_pharm_ch5"));
        QVERIFY(pane.shown());
        QTRY_COMPARE_WITH_TIMEOUT(service->streamStates(), QStringList{QStringLiteral("open")}, 15000);
        QCOMPARE(pane.pane->streamKey(), QStringLiteral("job_pharm_ch5-0"));

        pane.store().restartStream();
        QCOMPARE(pane.pane->streamKey(), QStringLiteral("job_pharm_ch5-1"));
        QTRY_COMPARE_WITH_TIMEOUT(service->streamStates(),
                                  (QStringList{QStringLiteral("closed_by_client"), QStringLiteral("open")}), 15000);

        // Hidden, the pane keeps no stream open.
        pane.pane->hide();
        QTRY_COMPARE_WITH_TIMEOUT(service->streamStates(),
                                  (QStringList{QStringLiteral("closed_by_client"), QStringLiteral("closed_by_client")}),
                                  15000);
    }

    // A courseware with a published lesson and no thread goes from loading straight to its
    // published card.
    void publishedWithoutThreadSkipsSetup()
    {
        service->answer("GET", "agent-threads", 200, Json{{"items", Json::array()}});
        Pane pane(QStringLiteral("lc_pharm_ch3"));
        int setups = 0;
        QObject::connect(&pane.store(), &CourseAgentStore::changed, pane.pane.get(),
                         [&] { setups += pane.pane->findChild<QWidget *>(QStringLiteral("agentSetup")) != nullptr; });
        QVERIFY(pane.shown());
        QCOMPARE(pane.pane->view(), View::Workspace);
        QVERIFY(!pane.store().thread());
        QVERIFY(pane.pane->findChild<QWidget *>(QStringLiteral("agentPublishedCard")));
        QCOMPARE(setups, 0);
        QVERIFY(!shows(pane.pane.get(), CourseAgentConversation::setupTitle));
    }

    // A failed start keeps the setup with the chosen mode, ready for another try.
    void failedStartKeepsSetup()
    {
        Pane pane(QStringLiteral("lc_pharm_ch4"));
        QVERIFY(pane.shown());
        QCOMPARE(pane.pane->modeCard(QStringLiteral("guided"))->isChecked(), true);
        QCOMPARE(pane.pane->startButton()->title(), QStringLiteral("开始对话"));
        pane.pane->modeCard(QStringLiteral("standard"))->click();
        pane.pane->modeCard(QStringLiteral("standard"))->click(); // a second click keeps it
        QCOMPARE(pane.pane->mode(), QStringLiteral("standard"));
        QVERIFY(pane.pane->modeCard(QStringLiteral("standard"))->isChecked());
        QVERIFY(!pane.pane->modeCard(QStringLiteral("guided"))->isChecked());
        QCOMPARE(pane.pane->modeCard(QStringLiteral("standard"))->checkSymbol(),
                 QStringLiteral("checkmark.circle.fill"));

        service->fail("POST", "agent-threads", 500);
        pane.pane->startButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isSubmitting(), 15000);
        QCOMPARE(pane.toasts.texts().size(), std::size_t(1));
        QVERIFY(shows(pane.pane.get(), CourseAgentConversation::setupTitle));
        QCOMPARE(pane.pane->mode(), QStringLiteral("standard"));
        QCOMPARE(pane.pane->startButton()->title(), QStringLiteral("按通用规范创建"));
        QVERIFY(!pane.pane->startButton()->isLoading());
        const std::vector<Json> posts = service->requestsTo(QStringLiteral("/api/v1/agent-threads"), "POST");
        QCOMPARE(posts.size(), std::size_t(1));
        const Json sent = parseJson(QByteArray::fromStdString(posts.front().at("body").get<std::string>()));
        QCOMPARE(QString::fromStdString(sent.value("mode", std::string())), QStringLiteral("standard"));
    }
};

ORVANE_TEST_MAIN(TestCourseAgentConversation)
#include "tst_courseagentconversation.moc"
