// The generation workspace end to end against the local study service: a guided run from the
// student's message to the published lesson, and a failed run continued. The run's pace comes
// from the service; every wait is for an outcome, with room for a starved machine.

#include "app/AppDestination.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "design/PillButton.h"
#include "design/RoundIconButton.h"
#include "design/media/Figure.h"
#include "design/media/RemoteImage.h"
#include "features/agent/CourseAgentApprovalCard.h"
#include "features/agent/CourseAgentArtifactCard.h"
#include "features/agent/CourseAgentArtifacts.h"
#include "features/agent/CourseAgentComposer.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentDraftPreview.h"
#include "features/agent/CourseAgentEventRow.h"
#include "features/agent/CourseAgentPublishedCard.h"
#include "features/agent/CourseAgentRetryCard.h"
#include "features/agent/CourseAgentRunRecord.h"
#include "features/agent/CourseAgentStore.h"
#include "model/LessonRecords.h"
#include "network/APIClient.h"
#include "network/Session.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// Milliseconds given to every QTRY wait and to qWaitFor in this file; a wait whose outcome never
// comes fails the check after this long.
constexpr int kWait = 30000;

// The widget of type T inside the pane's named part, or null.
template<class T> T *partOf(CourseAgentConversation &pane, const char *name)
{
    // A missing section gives null, and so does a section with no T in it; findChild searches the
    // section's whole subtree and returns the first match.
    QWidget *slot = pane.section(QString::fromLatin1(name));
    return slot ? slot->findChild<T *>() : nullptr;
}

bool visibleInPane(QWidget *widget)
{
    // Accepts null so the result of partOf can be passed straight in; isVisible is true only when
    // the widget and all its ancestors are shown.
    return widget && widget->isVisible();
}

// Members are built in declaration order, so shell exists before toasts reads shell.toasts(). The
// pane is declared last, so it is destroyed before the shell it was given.
struct FlowPane
{
    Session session;
    ShellStore shell;
    ToastLog toasts{shell.toasts()};
    std::unique_ptr<CourseAgentConversation> pane;

    explicit FlowPane(const QString &logicalId)
    {
        pane = std::make_unique<CourseAgentConversation>(
            logicalId, std::nullopt, [] {}, shell);
        pane->resize(1000, 900);
    }

    CourseAgentStore &store() const { return pane->store(); }

    // Returns false if the timeout passes, so callers wrap it in QVERIFY. It waits for both the
    // end of loading and the workspace view, since either alone can be true before the pane is
    // ready.
    bool shown()
    {
        pane->show();
        return QTest::qWaitFor(
            [this] { return !store().isLoading() && pane->view() == CourseAgentConversation::View::Workspace; }, kWait);
    }
};

} // namespace

// The service member used throughout comes from SignedInServiceTest.
class TestCourseAgentFlow : public SignedInServiceTest
{
    Q_OBJECT

    // "METHOD path" of every logged request, in order.
    QStringList requestOrder()
    {
        // Each log entry must have string "method" and "path" fields; at() throws if either is
        // missing.
        QStringList order;
        for (const Json &entry : service->log())
            order << QString::fromStdString(entry.at("method").get<std::string>() + " " +
                                            entry.at("path").get<std::string>());
        return order;
    }

private Q_SLOTS:
    void guidedRunFromMessageToPublishedLesson()
    {
        FlowPane pane(QStringLiteral("lc_pharm_ch4")); // a courseware without a thread
        QVERIFY(pane.shown());
        CourseAgentStore &store = pane.store();
        QVERIFY(!store.thread());

        // The setup starts a guided conversation; the agent speaks first and nothing runs yet.
        QCOMPARE(pane.pane->mode(), QStringLiteral("guided"));
        pane.pane->startButton()->click();
        // Waits for the submit to finish as well as for the thread to appear, so the checks below
        // see the settled thread.
        QTRY_VERIFY_WITH_TIMEOUT(store.thread() && !store.isSubmitting(), kWait);
        QCOMPARE(store.thread()->mode, QStringLiteral("guided"));
        QVERIFY(!store.jobID());

        auto *composer = pane.pane->findChild<CourseAgentComposer *>();
        QVERIFY(composer);
        QTRY_VERIFY_WITH_TIMEOUT(composer->isVisible(), kWait);
        // Kept to build the messages path that the POST below must have gone to.
        const QString threadId = store.thread()->id;

        // What the run record holds at every change of the store, once the pane has drawn it.
        struct Seen
        {
            std::size_t rows;
            QString jobState;
        };
        std::vector<Seen> seen;
        // The connection is tied to this object. It is declared after seen, so it is destroyed
        // first and the lambda can never write into a destroyed vector.
        QObject context;
        connect(&store, &CourseAgentStore::changed, &context, [&] {
            // Looked up again on every change because the record may not exist yet; a missing
            // record counts as zero rows.
            auto *record = partOf<CourseAgentRunRecord>(*pane.pane, "agentRunRecord");
            const auto &thread = store.thread();
            seen.push_back({record ? record->rows().size() : 0,
                            thread && thread->latestJob ? thread->latestJob->state : QString()});
        });

        composer->setPrompt(QStringLiteral("侧重临床用药中的个体差异"));
        QTRY_VERIFY_WITH_TIMEOUT(composer->sendButton()->isEnabled(), kWait);
        composer->sendButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(store.jobID(), kWait);
        const QString jobId = *store.jobID();
        // Exactly one POST of the message must reach the thread. Its logged body is a string,
        // parsed again here to check the flag and the text.
        const auto posted = service->requestsTo("/api/v1/agent-threads/" + threadId + "/messages", "POST");
        QCOMPARE(posted.size(), std::size_t(1));
        const Json sent = parseJson(QByteArray::fromStdString(posted[0].at("body").get<std::string>()));
        QVERIFY(sent.at("start_generation") == Json(true));
        QCOMPARE(QString::fromStdString(sent.at("message").get<std::string>()),
                 QStringLiteral("侧重临床用药中的个体差异"));

        // The run plays in the run record while the job still runs: rows come one by one, the
        // three artifacts and the draft's figures follow, and the approval ends it.
        auto *record = partOf<CourseAgentRunRecord>(*pane.pane, "agentRunRecord");
        QVERIFY(record);
        bool titled = false;
        for (QLabel *label : record->findChildren<QLabel *>())
            titled = titled || label->text() == CourseAgentRunRecord::title;
        QVERIFY(titled);
        // Waits for the job to stop at approval before comparing rows, so the counts below are
        // final.
        QTRY_VERIFY_WITH_TIMEOUT(store.thread()->latestJob->state == u"awaiting_approval" && !store.isRunning(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!store.events().empty() && store.events().back().eventType == u"approval_required",
                                 kWait);
        // Every event of this run must end up as a row, and the last row is the approval event's.
        QTRY_COMPARE_WITH_TIMEOUT(record->rows().size(), store.events().size(), kWait);
        QCOMPARE(record->rows().back()->eventId(), store.events().back().id);
        // Proves the rows were drawn while the job was still queued or running, not only after it
        // ended.
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](const Seen &s) {
            return s.rows > 0 && (s.jobState == u"queued" || s.jobState == u"running");
        }));
        std::size_t artifactRows = 0;
        // Each bool comparison adds 0 or 1, so this counts the rows titled as an artifact update.
        for (CourseAgentEventRow *row : record->rows())
            artifactRows += row->titleLabel()->text() == QStringLiteral("产物已更新");
        QCOMPARE(artifactRows, std::size_t(3));
        QVERIFY(service->requestCount("GET", "agent-jobs/" + jobId.toStdString() + "/events") >= 1);

        auto *artifacts = partOf<CourseAgentArtifacts>(*pane.pane, "agentArtifacts");
        QVERIFY(artifacts);
        QTRY_COMPARE_WITH_TIMEOUT(artifacts->cards().size(), std::size_t(3), kWait);
        QVERIFY(visibleInPane(artifacts));
        QStringList types;
        CourseAgentDraftPreview *draft = nullptr;
        // Card order is checked below. If more than one card had a preview, the last one found
        // would be kept.
        for (CourseAgentArtifactCard *card : artifacts->cards()) {
            types << card->artifact().artifactType;
            if (card->draftPreview())
                draft = card->draftPreview();
        }
        QCOMPARE(types, (QStringList{"knowledge_outline", "visual_audit", "lesson_draft"}));
        QVERIFY(draft);
        QCOMPARE(draft->sectionCount(), std::size_t(4));
        // The four sections each check one way a figure or disclosure is placed: a leading page
        // figure, a compact inline figure, a trailing figure and a disclosure.
        Figure *page = draft->section(0)->leadingFigure();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->image() && page->image()->phase() == RemoteImage::Phase::Loaded, kWait);
        const auto &blocks = draft->section(1)->blocks();
        QVERIFY(std::any_of(blocks.begin(), blocks.end(),
                            [](const CourseAgentDraftSection::Block &b) { return b.figure && b.figure->isCompact(); }));
        Figure *closing = draft->section(2)->trailingFigure();
        QVERIFY(closing);
        QTRY_VERIFY_WITH_TIMEOUT(closing->image() && closing->image()->phase() == RemoteImage::Phase::Loaded, kWait);
        QVERIFY(draft->disclosure(3));

        // Publishing opens the lesson made from the draft.
        auto *approval = partOf<CourseAgentApprovalCard>(*pane.pane, "agentApprovalCard");
        QVERIFY(approval);
        QTRY_VERIFY_WITH_TIMEOUT(visibleInPane(approval) && approval->publishButton()->isEnabled(), kWait);
        QCOMPARE(approval->publishButton()->title(), QStringLiteral("确认并发布"));
        // Taken before the click so the check below can require exactly one route pushed.
        const std::size_t pathBefore = pane.shell.path().size();
        approval->publishButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.toasts.contains(QStringLiteral("课程已发布")), kWait);
        // Exactly one publish call, checked after the toast so the request has surely been logged.
        QCOMPARE(service->requestCount("POST", "agent-jobs/" + jobId.toStdString() + "/publish"), std::size_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(pane.shell.path().size(), pathBefore + 1, kWait);
        const DetailRoute opened = pane.shell.path().back();
        QCOMPARE(opened.kind(), DetailRoute::Kind::Lesson);
        const QString lessonId = std::get<DetailRoute::Lesson>(opened.value).id;
        // The lesson is read straight from the service, so the check covers what was published
        // rather than what the pane shows.
        const Endpoint lessonRead{QStringLiteral("lessons/") + Endpoint::segment(lessonId)};
        const Lesson lesson = await(APIClient::shared().send<Lesson>(lessonRead));
        QVERIFY(lesson.content && lesson.content->sections);
        QCOMPARE(lesson.content->sections->size(), std::size_t(4));
        QVERIFY(lesson.content->assets && lesson.content->assets->size() == 3);

        // Back on the workspace, the pane loads the thread again and offers the lesson.
        pane.pane->hide();
        // Clearing the log between hide and show means the GET to agent-threads counted below can
        // only come from showing the pane again.
        service->clearLog();
        pane.pane->show();
        QTRY_VERIFY_WITH_TIMEOUT(service->requestCount("GET", "agent-threads") >= 1 && !store.isLoading(), kWait);
        auto *published = partOf<CourseAgentPublishedCard>(*pane.pane, "agentPublishedCard");
        QVERIFY(published);
        QTRY_VERIFY_WITH_TIMEOUT(visibleInPane(published) && published->lesson().id == lessonId, kWait);
        bool generated = false;
        for (QLabel *label : published->findChildren<QLabel *>())
            generated = generated || label->text() == QStringLiteral("课程已生成");
        QVERIFY(generated);
        QCOMPARE(published->startButton()->title(), QStringLiteral("开始学习"));
        published->startButton()->click();
        // Compared without a wait, so the click must push the route before it returns.
        QCOMPARE(pane.shell.path().back(), DetailRoute::lesson(lessonId));
    }

    void failedRunContinuesInANewStream()
    {
        FlowPane pane(QStringLiteral("lc_analysis_ch6"));
        QVERIFY(pane.shown());
        // Read right after shown() returns, so this relies on the seeded thread for this
        // courseware having a latest job in the failed state.
        QCOMPARE(pane.store().thread()->latestJob->state, QStringLiteral("failed"));
        auto *retry = partOf<CourseAgentRetryCard>(*pane.pane, "agentRetryCard");
        QVERIFY(retry);
        QTRY_VERIFY_WITH_TIMEOUT(visibleInPane(retry) && retry->retryButton()->isEnabled(), kWait);
        QCOMPARE(retry->retryButton()->title(), QStringLiteral("继续生成"));
        // Kept so the test can prove the retry opens a stream under a new key.
        const QString streamBefore = pane.pane->streamKey();

        // Clearing the log first leaves only the retry's requests in the order read below.
        service->clearLog();
        retry->retryButton()->click();
        const QString events = QStringLiteral("/api/v1/agent-jobs/job_analysis_ch6/events");
        QTRY_VERIFY_WITH_TIMEOUT(service->requestCount("GET", events.toStdString()) >= 1, kWait);
        const QStringList order = requestOrder();
        // indexOf gives -1 when the POST is absent; the message then lists the logged order.
        const auto retried = order.indexOf(QStringLiteral("POST /api/v1/agent-jobs/job_analysis_ch6/retry"));
        QVERIFY2(retried >= 0, qPrintable(order.join(", ")));
        // The events GET is known to be logged by the wait above, so its index is at least 0, and
        // the retry must come before it.
        QVERIFY(retried < order.indexOf("GET " + events));
        QVERIFY(pane.pane->streamKey() != streamBefore);

        // The new run plays into the run record.
        auto *record = partOf<CourseAgentRunRecord>(*pane.pane, "agentRunRecord");
        QVERIFY(record);
        // Some row is enough here, because the new run's events arrive at the service's pace.
        QTRY_VERIFY_WITH_TIMEOUT(!record->rows().empty(), kWait);
    }
};

ORVANE_TEST_MAIN(TestCourseAgentFlow)
#include "tst_courseagentflow.moc"
