#include "app/AppDestination.h"
#include "app/ShellStore.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/ToastLog.h"
#include "design/OrganicIcon.h"
#include "design/PillButton.h"
#include "design/SpacedText.h"
#include "features/agent/CourseAgentApprovalCard.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentRetryCard.h"
#include "features/agent/CourseAgentStore.h"
#include "features/agent/CourseAgentTestSupport.h"
#include "network/Session.h"

#include <QFontDatabase>
#include <QLabel>
#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {
// An absent error code in the tables below.
const QString noCode = QStringLiteral("<none>");

using Pane = AgentPane;

} // namespace

class TestCourseAgentCards : public SignedInServiceTest
{
    Q_OBJECT

    std::size_t posts(const QString &path) { return service->requestsTo(path, "POST").size(); }

private Q_SLOTS:
    // A symbol missing from the icon set draws nothing: the cards' and the composer's are there.
    void symbolsDrawn()
    {
        for (const char *name :
             {"checkmark.seal.fill", "checkmark", "exclamationmark", "arrow.clockwise", "arrow.up", "hourglass"})
            QVERIFY2(!OrganicIcon::pixmap(QString::fromLatin1(name), 16, Qt::black).isNull(), name);
    }

    // What the retry card says for a stopped run, and whether it shows the code.
    void retryCard_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<bool>("submitting");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detailOpening");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("codeLine"); // empty: no code line

        const QString unfinished = QStringLiteral("课程尚未全部生成，已有内容已保存");
        QTest::newRow("credits exhausted, standard")
            << "failed"
            << "course_credits_exhausted" << true << false << unfinished
            << "可用 Credits 不足，请补充后继续。已验证的片段和原始要求已保存。重新生成将使用最新通用规范。"
            << "继续生成"
            << "course_credits_exhausted";
        QTest::newRow("cancelled, guided")
            << "cancelled"
            << "cancelled_by_user" << false << false << "本次生成已取消"
            << "运行记录和原始要求已保留。重新生成会保留你的定制要求。仅兼容当前规范的检查点会被复用。"
            << "重新生成"
            << "cancelled_by_user";
        QTest::newRow("failed, repaired") << "failed"
                                          << "course_checkpoint_repaired" << true << false << "已修复，可以继续剩余章节"
                                          << "停止原因已修复"
                                          << "继续生成"
                                          << "course_checkpoint_repaired";
        QTest::newRow("no code") << "failed" << noCode << true << false << unfinished << "生成暂时停止。"
                                 << "继续生成"
                                 << "";
        QTest::newRow("empty code") << "failed"
                                    << "" << false << false << unfinished << "生成暂时停止。"
                                    << "继续生成"
                                    << "";
        QTest::newRow("busy") << "cancelled"
                              << "cancelled_by_user" << true << true << "本次生成已取消"
                              << "运行记录和原始要求已保留。重新生成将使用最新通用规范。"
                              << "正在启动…"
                              << "cancelled_by_user";
    }

    void retryCard()
    {
        QFETCH(QString, state);
        QFETCH(QString, code);
        QFETCH(bool, standard);
        QFETCH(bool, submitting);
        QFETCH(QString, title);
        QFETCH(QString, detailOpening);
        QFETCH(QString, button);
        QFETCH(QString, codeLine);

        AgentJob job;
        job.id = QStringLiteral("j1");
        job.state = state;
        if (code != noCode)
            job.errorCode = code;
        CourseAgentStore store;
        CourseAgentRetryCard card(store);
        card.render(job, standard, submitting);

        QCOMPARE(card.titleLabel()->text(), title);
        QVERIFY2(card.detailText()->text().startsWith(detailOpening), qPrintable(card.detailText()->text()));
        QCOMPARE(card.retryButton()->title(), button);
        QCOMPARE(card.retryButton()->isLoading(), submitting);
        QCOMPARE(card.codeLabel()->isVisibleTo(&card), !codeLine.isEmpty());
        if (!codeLine.isEmpty()) {
            QCOMPARE(card.codeLabel()->text(), codeLine);
            QCOMPARE(card.codeLabel()->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        }
    }

    // The card is drawn again in place for the next job: a code line that the new job lacks goes.
    void retryCardFollowsTheJob()
    {
        CourseAgentStore store;
        CourseAgentRetryCard card(store);
        AgentJob job;
        job.id = QStringLiteral("j1");
        job.state = QStringLiteral("failed");
        job.errorCode = QStringLiteral("lesson_write_timeout");
        card.render(job, false, true);
        QLabel *const title = card.titleLabel();
        job.state = QStringLiteral("cancelled");
        job.errorCode.reset();
        card.render(job, false, false);
        QCOMPARE(card.titleLabel(), title);
        QCOMPARE(title->text(), QStringLiteral("本次生成已取消"));
        QVERIFY(!card.codeLabel()->isVisibleTo(&card));
        QCOMPARE(card.retryButton()->title(), QStringLiteral("重新生成"));
        QVERIFY(!card.retryButton()->isLoading());
    }

    // The seeded draft awaiting approval: publishing posts it, says so and opens the lesson on
    // top of the workspace, without leaving the destination. A thread that cannot be read back
    // afterwards changes none of that: the lesson is the one the publish answer named.
    void publishOpensTheLesson_data()
    {
        QTest::addColumn<bool>("threadReadFails");
        QTest::newRow("thread read back") << false;
        QTest::newRow("thread read after it fails") << true;
    }

    void publishOpensTheLesson()
    {
        QFETCH(bool, threadReadFails);
        Pane pane(QStringLiteral("lc_medchem_ch9"));
        QVERIFY(pane.shown());
        QVERIFY(pane.showsSection("agentApprovalCard"));
        QVERIFY(!pane.showsSection("agentRetryCard"));
        QVERIFY(shows(pane.pane.get(), CourseAgentApprovalCard::title));
        const AppDestination destination = pane.shell.destination();
        const std::vector<DetailRoute> before{DetailRoute::courseAgent(QStringLiteral("lc_medchem_ch9"))};
        pane.shell.setPath(before);

        PillButton *publish = shownWith<PillButton>(pane.pane.get(), CourseAgentApprovalCard::publishTitle);
        QVERIFY(publish);
        service->clearLog();
        if (threadReadFails) // every read, so the stream's own read cannot take the failure first
            service->fail("GET", "agent-threads/at_medchem_ch9", 503, {.times = StudyService::untilCleared});
        publish->click();
        QVERIFY(publish->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isSubmitting(), 15000);

        QCOMPARE(posts(QStringLiteral("/api/v1/agent-jobs/job_medchem_ch9/publish")), std::size_t(1));
        QVERIFY(!service->requestsTo(QStringLiteral("/api/v1/agent-threads/at_medchem_ch9"), "GET").empty());
        QCOMPARE(pane.toasts.texts(), std::vector<QString>{CourseAgentApprovalCard::publishedToast});
        QVERIFY(!pane.store().error());
        const Json unit = fetched(QStringLiteral("logical-courseware/lc_medchem_ch9"));
        const QString lessonId = QString::fromStdString(unit.at("lesson").at("id").get<std::string>());
        std::vector<DetailRoute> expected = before;
        expected.push_back(DetailRoute::lesson(lessonId));
        QCOMPARE(pane.shell.path(), expected);
        QCOMPARE(pane.shell.destination(), destination);
        if (!threadReadFails) {
            QCOMPARE(pane.store().thread()->latestJob->resultLessonId, std::optional<QString>(lessonId));
            QVERIFY(!pane.showsSection("agentApprovalCard"));
        }
    }

    // Publish that ends without a lesson id: no "published" toast, the path stays.
    void publishWithoutLesson_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("errorToast");
        QTest::newRow("service refuses") << 500 << true;
        // The job comes back unpublished, naming no lesson; nothing went wrong either.
        QTest::newRow("no lesson named") << 200 << false;
    }

    void publishWithoutLesson()
    {
        QFETCH(int, status);
        QFETCH(bool, errorToast);

        const Json job{{"id", "job_medchem_ch9"},     {"state", "awaiting_approval"},
                       {"current_stage", "preview"},  {"progress", 90},
                       {"error_code", nullptr},       {"result_lesson_id", nullptr},
                       {"approval_state", "pending"}, {"stages", Json::array()},
                       {"artifacts", Json::array()}};
        service->answer("POST", "agent-jobs/job_medchem_ch9/publish", status,
                        status == 200 ? job : Json{{"detail", "test_failure"}});
        Pane pane(QStringLiteral("lc_medchem_ch9"));
        QVERIFY(pane.shown());
        PillButton *publish = shownWith<PillButton>(pane.pane.get(), CourseAgentApprovalCard::publishTitle);
        QVERIFY(publish);
        publish->click();
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isSubmitting(), 15000);

        QCOMPARE(posts(QStringLiteral("/api/v1/agent-jobs/job_medchem_ch9/publish")), std::size_t(1));
        QVERIFY(!pane.toasts.contains(CourseAgentApprovalCard::publishedToast));
        QCOMPARE(pane.toasts.texts().size(), std::size_t(errorToast ? 1 : 0));
        QVERIFY(pane.shell.path().empty());
        QVERIFY(pane.showsSection("agentApprovalCard"));
    }

    // The service publishes but its answer names no lesson, and the thread cannot be read back
    // once: the card may not stay as if nothing had happened. The student hears why, and the
    // thread read again shortly after shows the published run in place of the approval card.
    void publishUnreadAfterwardsIsTold()
    {
        Pane pane(QStringLiteral("lc_medchem_ch9"));
        QVERIFY(pane.shown());
        QVERIFY(pane.showsSection("agentApprovalCard"));
        // The stream of the waiting job tells where it stands, ends and reads the thread: that
        // read is done before the failing one is planned.
        QCOMPARE(service->waitForStreamState(QStringLiteral("finished")), QStringLiteral("finished"));
        QTRY_COMPARE(service->requestCount("GET", "agent-threads/at_medchem_ch9"), std::size_t(1));
        const Json unnamed{{"id", "job_medchem_ch9"},      {"state", "succeeded"},
                           {"current_stage", "publish"},   {"progress", 100},
                           {"error_code", nullptr},        {"result_lesson_id", nullptr},
                           {"approval_state", "approved"}, {"stages", Json::array()},
                           {"artifacts", Json::array()}};
        service->fault({{"method", "POST"},
                        {"path", "/api/v1/agent-jobs/job_medchem_ch9/publish"},
                        {"status", 200},
                        {"body", unnamed},
                        {"handled_first", true}});
        service->fail("GET", "agent-threads/at_medchem_ch9", 503);

        PillButton *publish = shownWith<PillButton>(pane.pane.get(), CourseAgentApprovalCard::publishTitle);
        QVERIFY(publish);
        publish->click();
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isSubmitting(), 15000);
        QCOMPARE(pane.toasts.texts(), std::vector<QString>{serverText(503)});
        QVERIFY(pane.shell.path().empty());

        pane.clock.advance(CourseAgentStore::refreshDebounce);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.showsSection("agentApprovalCard"), 15000);
        QVERIFY(pane.showsSection("agentPublishedCard"));
        QCOMPARE(pane.store().thread()->latestJob->state, QStringLiteral("succeeded"));
        QCOMPARE(service->requestCount("GET", "agent-threads/at_medchem_ch9"), std::size_t(3));
        QCOMPARE(posts(QStringLiteral("/api/v1/agent-jobs/job_medchem_ch9/publish")), std::size_t(1));
    }

    // The seeded failed run: its card shows the code it failed with, turns busy while the retry
    // is on its way, posts one retry and goes once the new run is under way.
    void retryContinuesTheRun()
    {
        Pane pane(QStringLiteral("lc_analysis_ch6"));
        QVERIFY(pane.shown());
        QVERIFY(pane.showsSection("agentRetryCard"));
        QVERIFY(!pane.showsSection("agentApprovalCard"));
        CourseAgentRetryCard *card = pane.pane->retryCard();
        QVERIFY(card);
        const std::optional<QString> code = pane.store().thread()->latestJob->errorCode;
        QVERIFY(code && !code->isEmpty());
        QVERIFY(card->codeLabel()->isVisibleTo(pane.pane.get()));
        QCOMPARE(card->codeLabel()->text(), *code);

        PillButton *retry = shownWith<PillButton>(pane.pane.get(), QStringLiteral("继续生成"));
        QVERIFY(retry);
        QCOMPARE(retry, card->retryButton());
        service->clearLog();
        service->hold("POST", "agent-jobs/job_analysis_ch6/retry", "retry");
        retry->click();
        QCOMPARE(retry->title(), CourseAgentRetryCard::busyTitle);
        QVERIFY(retry->isLoading());
        retry->click(); // busy: the store takes no second retry
        service->release("retry");
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isSubmitting(), 30000);

        QCOMPARE(posts(QStringLiteral("/api/v1/agent-jobs/job_analysis_ch6/retry")), std::size_t(1));
        QVERIFY(pane.toasts.texts().empty());
        QCOMPARE(pane.store().streamEpoch(), 1);
        QVERIFY(!pane.showsSection("agentRetryCard"));
    }
};

ORVANE_TEST_MAIN(TestCourseAgentCards)
#include "tst_courseagentcards.moc"
