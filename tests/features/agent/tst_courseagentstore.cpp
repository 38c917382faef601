/*
 * Drives CourseAgentStore against the scripted study service held in `service` and checks how it
 * loads a courseware and its agent thread, sends messages, stops, retries and publishes jobs, and
 * runs the job's event stream. Each test builds a store, often on a ManualSleepClock that records
 * every pause it is asked for (`asked`) and those still waiting (`pending`), loads a courseware,
 * clears the service log and then counts the requests the service recorded. The service can fail,
 * hold, release, answer or script streams per method and path, so a test can put a load and an
 * action in either order. Stream runs are tasks whose end reason is read through endOf, either
 * "end" or "owner gone".
 */
#include "app/ReduceMotion.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ReplyLog.h"
#include "common/StreamChunks.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TaskEnd.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "features/agent/CourseAgentStore.h"
#include "features/agent/CourseAgentTestSupport.h"
#include "network/APIClient.h"
#include "network/APIError.h"

#include <QScopeGuard>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The lengths of `pauses`, in seconds.
QList<double> secondsOf(const std::vector<std::chrono::milliseconds> &pauses)
{
    // Each pause is divided by 1000.0, so 350 ms becomes 0.35 and 2000 ms becomes 2.0, and the
    // list compares directly with expected lists such as {2, 4, 8, 8, 8}.
    QList<double> out;
    for (const std::chrono::milliseconds pause : pauses)
        out << pause.count() / 1000.0;
    return out;
}

// Only the id and event_type vary; sequence, data and created_at are fixed, so two events built
// from the same id are identical, which is what the replay test relies on.
std::string eventJson(const std::string &id, const std::string &type)
{
    return jsonText(Json{{"id", id},
                         {"sequence", 1},
                         {"event_type", type},
                         {"data", Json{{"stage", "parse"}, {"message", "解析页面"}}},
                         {"created_at", "2026-12-14T08:00:00.000Z"}});
}

// The event is framed as one server-sent message: an "event:" line, a "data:" line holding the
// JSON, and a blank line that ends the frame; delayMs is passed on to chunk unchanged.
Json eventChunk(const std::string &id, const std::string &type, int delayMs = 0)
{
    return chunk("event: message\ndata: " + eventJson(id, type) + "\n\n", delayMs);
}

// Two frames that carry no event: an SSE comment line and a frame named keep-alive with empty
// data. Tests check that neither lands in events() and that a connection bringing only these does
// not reset the reconnect count.
const Json keepAlives = Json::array({chunk(": keep-alive\n\n"), chunk("event: keep-alive\ndata: {}\n\n")});

// Job and thread that the service holds for lc_pharm_ch5, whose latest job is running; loadRunning
// checks against runningJob.
const QString runningJob = QStringLiteral("job_pharm_ch5");
const QString runningThread = QStringLiteral("at_pharm_ch5");
// Path of that thread's GET; counting requests to it shows how many thread refreshes the store
// made.
const std::string runningThreadPath = "/api/v1/agent-threads/at_pharm_ch5";

// Ids in arrival order, so a run record can be compared with a QStringList such as {"a", "b",
// "c"}.
QStringList idsOf(const std::vector<AgentEvent> &events)
{
    QStringList ids;
    for (const AgentEvent &event : events)
        ids << event.id;
    return ids;
}

} // namespace

// Each private slot is one test; a slot with a matching `_data` slot runs once per row added
// there, reading the row through QFETCH.
class TestCourseAgentStore : public SignedInServiceTest
{
    Q_OBJECT

    // The store with the running job's thread loaded.
    void loadRunning(CourseAgentStore &store)
    {
        // Loading lc_pharm_ch5 yields a thread whose latest job is running; the checks below stop
        // the test early if that starting state ever differs.
        await(store.load(QStringLiteral("lc_pharm_ch5")));
        QCOMPARE(store.jobID(), std::optional<QString>(runningJob));
        QVERIFY(store.isRunning());
        // The load's own requests are dropped so every later count in the test sees only what the
        // test itself caused.
        service->clearLog();
    }

private Q_SLOTS:
    // ---------------------------------------------------------------------------------------
    // End to end

    // A guided run against the service as it is: the message starts a job, its events fill the
    // run record while the stream is open, a debounced thread refresh goes out meanwhile, the run
    // ends where the job awaits approval, and publishing names the new lesson.
    void guidedRunEndToEnd()
    {
        CourseAgentStore store;
        // lc_pharm_ch4 has no thread at the service, so the load leaves the store with a
        // courseware and no thread.
        await(store.load(QStringLiteral("lc_pharm_ch4")));
        QVERIFY(store.courseware());
        QCOMPARE(store.courseware()->id, QStringLiteral("lc_pharm_ch4"));
        QVERIFY(!store.thread());
        QVERIFY(!store.error());

        // The new thread carries no job yet; the job only appears once a message is sent.
        await(store.createThread(QStringLiteral("guided")));
        QVERIFY(store.thread());
        QCOMPARE(store.thread()->mode, QStringLiteral("guided"));
        QVERIFY(!store.jobID());
        const QString threadId = store.thread()->id;
        const std::string threadPath = "/api/v1/agent-threads/" + threadId.toStdString();

        // The message has leading blanks and a trailing line break; the body checked below holds
        // it trimmed, which shows send trims before posting.
        QVERIFY(await(store.send(QStringLiteral("  想先看机制\n"))));
        const auto posted = service->requestsTo(QString::fromStdString(threadPath + "/messages"), "POST");
        QCOMPARE(posted.size(), std::size_t(1));
        // The body was recorded as text by the service, so it is parsed back before comparing.
        const Json sent = parseJson(QByteArray::fromStdString(posted[0].at("body").get<std::string>()));
        const Json expected{{"message", "想先看机制"}, {"start_generation", true}, {"generation_spec", Json::object()}};
        // Comparing serialized text means any extra or differently typed field in the body fails
        // the check, not only a wrong message.
        QCOMPARE(QString::fromStdString(jsonText(sent)), QString::fromStdString(jsonText(expected)));
        // The post's answer named a job, so the store now has a job id, counts as running, and has
        // left the submitting state.
        QVERIFY(store.jobID());
        QVERIFY(store.isRunning());
        QVERIFY(!store.isSubmitting());
        service->clearLog();

        // The task is kept in `run` and not awaited, so the stream keeps reading while the test
        // polls the store.
        auto run = store.streamEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!store.events().empty(), 15000);
        QCOMPARE(service->lastStreamState(), QStringLiteral("open")); // filled while the stream runs
        // The thread refresh must go out while the stream is still open; a refresh held back until
        // the stream ended would fail the check after it.
        QTRY_VERIFY_WITH_TIMEOUT(service->requestCount("GET", threadPath) >= 1, 15000);
        QCOMPARE(service->lastStreamState(), QStringLiteral("open")); // the refresh did not wait for the end
        // endOf consumes the task and yields how it ended; "end" is a normal finish.
        QCOMPARE(endOf(std::move(run)), QStringLiteral("end"));

        // The run finished because the refreshed thread shows the job awaiting approval, no longer
        // a running state.
        QCOMPARE(store.thread()->latestJob->state, QStringLiteral("awaiting_approval"));
        QVERIFY(!store.isRunning());
        QVERIFY(!store.streamError());
        QCOMPARE(store.events().front().eventType, QStringLiteral("run_created"));
        QCOMPARE(store.events().back().eventType, QStringLiteral("approval_required"));
        for (const AgentEvent &event : store.events())
            QVERIFY(event.eventType != u"keep-alive");
        // Exactly one events request: the run ended on its first connection, without any
        // reconnect.
        QCOMPARE(service->requestCount("GET", "agent-jobs/" + store.jobID()->toStdString() + "/events"),
                 std::size_t(1));

        // Publishing the job yields the new lesson id, and the courseware read back afterwards
        // carries the same lesson.
        const std::optional<QString> lesson = await(store.publish(*store.jobID()));
        QVERIFY(lesson);
        QVERIFY(store.courseware()->lesson);
        QCOMPARE(store.courseware()->lesson->id, *lesson);
        QCOMPARE(store.thread()->latestJob->state, QStringLiteral("succeeded"));
        QVERIFY(!store.error());
        QVERIFY(!store.events().empty()); // the run record stays after the run
    }

    // ---------------------------------------------------------------------------------------
    // Loading

    // The thread list leaves while the courseware is still held at the service; a load stopped
    // then clears only the loading flag: what was shown, the error included, stays.
    void loadAsksForBothAtOnce()
    {
        CourseAgentStore store;
        loadRunning(store);
        // A failed cancel leaves an error in the store, so the test can check that a cancelled
        // load keeps it.
        service->fail("POST", "agent-jobs/job_pharm_ch5/cancel", 502);
        await(store.cancel());
        QCOMPARE(store.error(), std::optional<QString>(serverText(502)));
        // The courseware answer is held under "courseware" and never released; only cancelLoad
        // ends the load.
        service->hold("GET", "logical-courseware/lc_medchem_ch9", "courseware"); // until the load is cancelled
        service->clearLog();

        // The load is started but not awaited, so the test can watch both of its requests.
        auto loading = store.load(QStringLiteral("lc_medchem_ch9"));
        QVERIFY(store.isLoading());
        // The thread list request goes out although the courseware is still held, which shows the
        // two requests run side by side.
        QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("GET", "agent-threads"), std::size_t(1), 8000);
        QCOMPARE(service->requestCount("GET", "logical-courseware/lc_medchem_ch9"), std::size_t(1));
        // The thread list is filtered by the courseware being loaded, sent as the
        // logical_courseware_id query.
        QCOMPARE(service->requestsTo(QStringLiteral("/api/v1/agent-threads"), "GET")[0].at("query").get<std::string>(),
                 std::string("logical_courseware_id=lc_medchem_ch9"));
        QVERIFY(store.isLoading()); // the courseware has not answered

        // Cancelling ends the load task normally ("end"), and none of the held answer is applied.
        store.cancelLoad();
        QCOMPARE(endOf(std::move(loading)), QStringLiteral("end"));
        QVERIFY(!store.isLoading());
        // The courseware, thread and error from before the load are all still shown.
        QCOMPARE(store.courseware()->id, QStringLiteral("lc_pharm_ch5"));
        QCOMPARE(store.thread()->id, runningThread);
        QCOMPARE(store.error(), std::optional<QString>(serverText(502)));
    }

    // What a load applies: both answers or neither, over what the store showed before.
    void loadAppliesBothOrNeither_data()
    {
        // Columns: the courseware to load, the path made to fail with 503 (empty for none), the
        // thread id then expected (empty for none), and the error text expected (empty for none).
        QTest::addColumn<QString>("courseware");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("thread");
        QTest::addColumn<QString>("error");
        QTest::newRow("thread found") << "lc_medchem_ch9"
                                      << ""
                                      << "at_medchem_ch9"
                                      << "";
        // lc_pharm_ch4 answers with an empty thread list; the store then has no thread and no
        // error, not the thread it showed before.
        QTest::newRow("empty list: no thread, no error") << "lc_pharm_ch4"
                                                         << ""
                                                         << ""
                                                         << "";
        // Either failure leaves the store showing the running lc_pharm_ch5 and its thread from
        // loadRunning, with the 503 text as error.
        QTest::newRow("list fails after the courseware came") << "lc_medchem_ch9"
                                                              << "/api/v1/agent-threads"
                                                              << "at_pharm_ch5" << serverText(503);
        QTest::newRow("courseware fails") << "lc_medchem_ch9"
                                          << "/api/v1/logical-courseware/lc_medchem_ch9"
                                          << "at_pharm_ch5" << serverText(503);
    }
    void loadAppliesBothOrNeither()
    {
        QFETCH(QString, courseware);
        QFETCH(QString, failing);
        QFETCH(QString, thread);
        QFETCH(QString, error);
        CourseAgentStore store;
        loadRunning(store);
        // Only the named path fails; the other request of the load answers normally.
        if (!failing.isEmpty())
            service->fail("GET", failing.toStdString(), 503);

        await(store.load(courseware));
        QVERIFY(!store.isLoading());
        // The new courseware is applied only when nothing failed; otherwise the one from
        // loadRunning stays.
        QCOMPARE(store.courseware()->id, failing.isEmpty() ? courseware : QStringLiteral("lc_pharm_ch5"));
        QCOMPARE(store.thread() ? store.thread()->id : QString(), thread);
        QCOMPARE(store.error().value_or(QString()), error);
    }

    // A load and an action overlap, and the load's answer (the thread as it was before the
    // action) arrives last: the action's thread stays, so the job it started or stopped does
    // not go back.
    void loadOutlivedByAnAction_data()
    {
        // Columns: the courseware to load twice and the action that overlaps the second load.
        QTest::addColumn<QString>("courseware");
        QTest::addColumn<QString>("action");
        QTest::newRow("a message starts a job") << "lc_pharm_ch4"
                                                << "send";
        QTest::newRow("a stop") << "lc_pharm_ch5"
                                << "stop";
    }
    void loadOutlivedByAnAction()
    {
        QFETCH(QString, courseware);
        QFETCH(QString, action);
        CourseAgentStore store;
        await(store.load(courseware));
        // lc_pharm_ch4 has no thread, so a thread is created first for the message to go to;
        // lc_pharm_ch5 already has a running job to stop.
        if (action == u"send")
            await(store.createThread(QStringLiteral("guided")));
        QVERIFY(store.thread());
        // A snapshot of the thread before the action, which the held load will answer with.
        const Json before = fetched(QStringLiteral("agent-threads/") + store.thread()->id);
        // The thread list answer is held under "load", so the load can only finish after the
        // action and brings the stale thread.
        service->answer("GET", "agent-threads", 200, Json{{"items", Json::array({before})}}, {.hold = "load"});
        service->clearLog();

        auto loading = store.load(courseware);
        // The action starts only once the load's list request is out, so the two really overlap.
        QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("GET", "agent-threads"), std::size_t(1), 15000);
        if (action == u"send")
            QVERIFY(await(store.send(QStringLiteral("先讲机制"))));
        else
            await(store.cancel());
        QVERIFY(!store.error());
        const std::optional<QString> job = store.jobID();
        const QString state = store.thread()->latestJob ? store.thread()->latestJob->state : QString();
        QVERIFY(job);
        // The action changed the job: either there was no job before, or its state now differs
        // from the snapshot's.
        QVERIFY(before.at("latest_job").is_null() ||
                state != QString::fromStdString(before.at("latest_job").value("state", std::string())));
        // Still loading here proves the action finished while the load was held.
        QVERIFY2(store.isLoading(), "the action ended after the held load: nothing overlapped");

        // Releasing makes the stale answer arrive last.
        service->release("load");
        await(std::move(loading));
        QVERIFY(!store.isLoading());
        // The job and state the action produced survive the stale answer, while the courseware the
        // load asked for is still applied.
        QCOMPARE(store.jobID(), job);
        QCOMPARE(store.thread()->latestJob->state, state);
        QCOMPARE(store.courseware()->id, courseware);
    }

    // A load that succeeds clears the error an action left.
    void successfulLoadClearsTheError()
    {
        CourseAgentStore store;
        loadRunning(store);
        service->fail("POST", "agent-jobs/job_pharm_ch5/cancel", 502);
        await(store.cancel());
        QVERIFY(store.error());
        // The same courseware is reloaded; a successful load clears the error even though the
        // courseware did not change.
        await(store.load(QStringLiteral("lc_pharm_ch5")));
        QVERIFY(!store.error());
    }

    // Only the three running states count as running; no job is no job id.
    void runningStates_data()
    {
        // Columns: the latest job's state, and whether the store should count it as running.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("running");
        QTest::newRow("queued") << "queued" << true;
        QTest::newRow("running") << "running" << true;
        QTest::newRow("cancel_requested") << "cancel_requested" << true;
        QTest::newRow("awaiting_approval") << "awaiting_approval" << false;
        QTest::newRow("succeeded") << "succeeded" << false;
        QTest::newRow("failed") << "failed" << false;
        QTest::newRow("cancelled") << "cancelled" << false;
        QTest::newRow("unknown state") << "paused" << false;
        // An empty state stands for a thread without a latest job; the test sets latest_job to
        // null for it.
        QTest::newRow("no job") << "" << false;
    }
    void runningStates()
    {
        QFETCH(QString, state);
        QFETCH(bool, running);
        // The running thread is copied with only its latest job changed and served as the only
        // list item, so the load takes it.
        Json thread = fetched(QStringLiteral("agent-threads/at_pharm_ch5"));
        if (state.isEmpty())
            thread["latest_job"] = nullptr;
        else
            thread["latest_job"]["state"] = state.toStdString();
        service->answer("GET", "agent-threads", 200, Json{{"items", Json::array({thread})}, {"total", 1}});
        CourseAgentStore store;
        await(store.load(QStringLiteral("lc_pharm_ch5")));
        QVERIFY(store.thread());
        QCOMPARE(store.isRunning(), running);
        // The job id is present in every state, even an unknown one, and missing only when there
        // is no job.
        QCOMPARE(store.jobID(), state.isEmpty() ? std::nullopt : std::optional<QString>(runningJob));
    }

    // ---------------------------------------------------------------------------------------
    // Actions

    // A send that cannot go sends nothing and says so.
    void sendRefusesWithoutSending_data()
    {
        // Columns: the courseware to load, the message to send, and whether a first send is held
        // in flight so the store is submitting.
        QTest::addColumn<QString>("courseware");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("busy");
        // lc_pharm_ch3 has a thread, so only the message blocks these rows; lc_pharm_ch4 has none,
        // so only the missing thread blocks that row.
        QTest::newRow("only blanks") << "lc_pharm_ch3"
                                     << "  " << false;
        QTest::newRow("only a line break") << "lc_pharm_ch3"
                                           << "\n"
                                           << false;
        // Trimming also takes the ideographic space U+3000, so this message is treated as empty.
        QTest::newRow("blanks and line breaks, ideographic space too") << "lc_pharm_ch3"
                                                                       << " \r\n\t\u3000" << false;
        QTest::newRow("no thread") << "lc_pharm_ch4"
                                   << "想先看机制" << false;
        QTest::newRow("while busy") << "lc_pharm_ch3"
                                    << "想先看机制" << true;
    }
    void sendRefusesWithoutSending()
    {
        QFETCH(QString, courseware);
        QFETCH(QString, message);
        QFETCH(bool, busy);
        CourseAgentStore store;
        await(store.load(courseware));
        const QString earlier = QStringLiteral("先发的一条");
        // Messages posted other than the one that went first (which the HTTP stack may resend).
        const auto refusedPosts = [&] {
            std::size_t count = 0;
            for (const Json &entry : service->requestsTo(QStringLiteral("/messages"), "POST")) {
                const Json body = parseJson(QByteArray::fromStdString(entry.at("body").get<std::string>()));
                count += QString::fromStdString(body.at("message").get<std::string>()) != earlier;
            }
            return count;
        };
        std::optional<QCoro::Task<bool>> first;
        if (busy) {
            // Every post under agent-threads is held under "first", keeping the earlier send in
            // flight.
            service->hold("POST", "agent-threads/*", "first");
            // The task is kept in an optional so it can be released and awaited after the refused
            // send.
            first.emplace(store.send(earlier));
            QVERIFY(store.isSubmitting());
        }
        int changes = 0;
        // The refused send must emit no change at all; changed signals are counted from here on.
        connect(&store, &CourseAgentStore::changed, this, [&changes] { ++changes; });

        // A refused send returns false.
        QVERIFY(!await(store.send(message)));
        QCOMPARE(changes, 0);
        // The held send is released and finished before counting, so every post it made is in the
        // log and filtered out by its message text.
        if (first) {
            service->release("first");
            await(std::move(*first));
        }
        QCOMPARE(refusedPosts(), std::size_t(0));
    }

    // The thread id goes into the message path as one segment, whatever it holds; one that can be
    // no segment sends nothing.
    void threadIdStaysOneSegment_data()
    {
        // Columns: the thread id the store will hold, and the message path expected at the service
        // (empty when nothing may be sent).
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        // Each of / ? = # is percent-encoded, so "/" becomes %2F and "?" becomes %3F; the dots
        // stay, being harmless inside one segment.
        QTest::newRow("slash, query and fragment marks") << "at/../x?y=1#z"
                                                         << "/api/v1/agent-threads/at%2F..%2Fx%3Fy%3D1%23z/messages";
        // ".." as a whole segment would be read as a step up the path, so no request may go out
        // for it.
        QTest::newRow("only dots") << ".."
                                   << "";
    }
    void threadIdStaysOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        // The lc_pharm_ch3 thread is served with only its id replaced, so the store loads a thread
        // with the odd id.
        Json thread = fetched(QStringLiteral("agent-threads/at_pharm_ch3"));
        thread["id"] = id.toStdString();
        service->answer("GET", "agent-threads", 200, Json{{"items", Json::array({thread})}, {"total", 1}});
        CourseAgentStore store;
        await(store.load(QStringLiteral("lc_pharm_ch3")));
        QCOMPARE(store.thread()->id, id);
        service->clearLog();

        // The send fails in both rows: the encoded id names no thread the service knows, and ".."
        // is refused locally.
        QVERIFY(!await(store.send(QStringLiteral("想先看机制")))); // no such thread at the service either way
        QVERIFY(store.error());
        const Json log = service->log();
        if (path.isEmpty()) {
            QCOMPARE(log.size(), std::size_t(0));
            // The local refusal is shown as the message built from a status-0 server error with
            // the code invalid_path_id.
            QCOMPARE(*store.error(), orvaneMessage(APIError::server(0, QStringLiteral("invalid_path_id"))));
        } else {
            QCOMPARE(log.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(log[0].at("path").get<std::string>()), path);
        }
    }

    // Stop and retry need a job; without one they send nothing and stay idle.
    void stopAndRetryNeedAJob()
    {
        // lc_pharm_ch4 with a new thread gives a thread that has no job yet.
        CourseAgentStore store;
        await(store.load(QStringLiteral("lc_pharm_ch4")));
        await(store.createThread(QStringLiteral("guided")));
        QVERIFY(store.thread());
        QVERIFY(!store.jobID());
        service->clearLog();
        await(store.cancel());
        await(store.retry());
        QCOMPARE(service->log().size(), std::size_t(0));
        // Epoch 0 shows the retry did not restart the stream either.
        QCOMPARE(store.streamEpoch(), 0);
        QVERIFY(!store.isSubmitting());
    }

    // A stop that goes through shows the thread as the service has it now and leaves an
    // earlier error in place.
    void stopKeepsAnEarlierError()
    {
        CourseAgentStore store;
        loadRunning(store);
        // The first cancel fails: the error is set and the job still counts as running.
        service->fail("POST", "agent-jobs/job_pharm_ch5/cancel", 502);
        await(store.cancel());
        QCOMPARE(store.error(), std::optional<QString>(serverText(502)));
        QVERIFY(store.isRunning());

        // The second cancel goes through; cancel does not clear the earlier error.
        await(store.cancel());
        QCOMPARE(service->requestCount("POST", "agent-jobs/job_pharm_ch5/cancel"), std::size_t(2));
        // Exactly one read of the thread, after the cancel that went through; the failed cancel
        // read nothing back.
        QCOMPARE(service->requestCount("GET", runningThreadPath), std::size_t(1));
        QCOMPARE(store.thread()->latestJob->state, QStringLiteral("cancelled"));
        QCOMPARE(store.error(), std::optional<QString>(serverText(502)));
        QVERIFY(!store.isSubmitting());
    }

    // A retry the service took restarts the stream: one epoch more and no stream error, also when
    // the thread cannot be read back at once (the new stream reads it). A refused retry leaves both
    // and shows its text.
    void retryRestartsTheStreamOnlyOnSuccess_data()
    {
        // Columns: the path to fail with 502 (empty for none), its method, and the error text
        // expected (empty for none).
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("error");
        QTest::newRow("succeeds") << ""
                                  << ""
                                  << "";
        // A failing thread read after the retry still counts as success: the retry itself was
        // taken.
        QTest::newRow("thread refetch fails") << QString::fromStdString(runningThreadPath) << "GET"
                                              << "";
        // A refused retry post shows its 502 text and changes nothing else.
        QTest::newRow("retry refused") << "/api/v1/agent-jobs/job_pharm_ch5/retry"
                                       << "POST" << serverText(502);
    }
    void retryRestartsTheStreamOnlyOnSuccess()
    {
        QFETCH(QString, failing);
        QFETCH(QString, method);
        QFETCH(QString, error);
        ManualSleepClock clock(true);
        CourseAgentStore store(clock);
        loadRunning(store);
        // A stream that gave up, then a stop: the job can be retried.
        service->scriptStream("GET", runningEvents, keepAlives, 6);
        QCOMPARE(endOf(store.streamEvents()), QStringLiteral("end"));
        QCOMPARE(store.streamError(), std::optional<QString>(QStringLiteral("实时连接已断开")));
        // A cancel that goes through leaves a job that is not running, which is what a retry
        // needs.
        await(store.cancel());
        QVERIFY(!store.isRunning());
        if (!failing.isEmpty())
            service->fail(method.toLatin1().constData(), failing.toStdString(), 502);

        await(store.retry());
        QVERIFY(!store.isSubmitting());
        if (error.isEmpty()) {
            // One epoch more marks the restarted stream, and its error is cleared together with
            // the store error.
            QCOMPARE(store.streamEpoch(), 1);
            QVERIFY(!store.streamError());
            QVERIFY(!store.error());
            // Read back, or left as it was until the new stream reads it.
            QCOMPARE(store.thread()->latestJob->state,
                     failing.isEmpty() ? QStringLiteral("queued") : QStringLiteral("cancelled"));
        } else {
            // The refused retry leaves the epoch, the earlier stream error, and shows its own
            // error.
            QCOMPARE(store.streamEpoch(), 0);
            QCOMPARE(store.streamError(), std::optional<QString>(QStringLiteral("实时连接已断开")));
            QCOMPARE(store.error(), std::optional<QString>(error));
        }
    }

    // Whose lesson id publishing returns: the answer's before the refreshed thread's.
    void publishNamesTheLesson_data()
    {
        // Columns: the lesson id in the publish answer, the lesson id in the thread read back
        // afterwards, and the one publish should return; empty means none.
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("inThread");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the answer's beats the thread's") << "l_answer"
                                                         << "l_thread"
                                                         << "l_answer";
        QTest::newRow("the thread's when the answer has none") << ""
                                                               << "l_thread"
                                                               << "l_thread";
        QTest::newRow("none") << ""
                              << ""
                              << "";
    }
    void publishNamesTheLesson()
    {
        QFETCH(QString, answered);
        QFETCH(QString, inThread);
        QFETCH(QString, expected);
        // An empty id is sent as JSON null, the form in which the service carries no lesson.
        const auto lessonOrNull = [](const QString &id) {
            return id.isEmpty() ? Json(nullptr) : Json(id.toStdString());
        };
        Json thread = fetched(QStringLiteral("agent-threads/at_medchem_ch9"));
        CourseAgentStore store;
        await(store.load(QStringLiteral("lc_medchem_ch9")));
        // An earlier failure, which a publish that goes through clears.
        service->fail("POST", "agent-jobs/job_medchem_ch9/cancel", 502);
        await(store.cancel());
        QVERIFY(store.error());

        // The publish answer is the thread's latest job marked succeeded with the answered lesson,
        // while the thread read back carries the other lesson, so the two sources can be told
        // apart.
        Json job = thread.at("latest_job");
        job["state"] = "succeeded";
        job["result_lesson_id"] = lessonOrNull(answered);
        thread["latest_job"]["state"] = "succeeded";
        thread["latest_job"]["result_lesson_id"] = lessonOrNull(inThread);
        service->answer("POST", "agent-jobs/job_medchem_ch9/publish", 200, job);
        service->answer("GET", "agent-threads/at_medchem_ch9", 200, thread);

        const std::optional<QString> lesson = await(store.publish(QStringLiteral("job_medchem_ch9")));
        // An empty expected value stands for no lesson returned at all.
        QCOMPARE(lesson.value_or(QString()), expected);
        QVERIFY(!store.error());
        QVERIFY(!store.isSubmitting());
        QCOMPARE(store.thread()->latestJob->state, QStringLiteral("succeeded"));
    }

    // A publish that went through names the lesson its answer named, whatever cannot be read back
    // after it: a thread that fails is left to the next read, a courseware is passed over. No
    // error: the publish happened.
    void publishAfterAFailedRefetch_data()
    {
        // Column: the path whose GET fails with 502 after the publish.
        QTest::addColumn<QString>("failing");
        QTest::newRow("thread refetch fails") << "/api/v1/agent-threads/at_medchem_ch9";
        QTest::newRow("courseware refetch fails") << "/api/v1/logical-courseware/lc_medchem_ch9";
    }
    void publishAfterAFailedRefetch()
    {
        QFETCH(QString, failing);
        CourseAgentStore store;
        await(store.load(QStringLiteral("lc_medchem_ch9")));
        // The courseware starts without a lesson, so a lesson found later can only come from a
        // read after the publish.
        QVERIFY(!store.courseware()->lesson);
        service->fail("GET", failing.toStdString(), 502);

        const std::optional<QString> lesson = await(store.publish(QStringLiteral("job_medchem_ch9")));
        QVERIFY(lesson);
        QVERIFY(!store.error());
        QVERIFY(!store.isSubmitting());
        // The lesson the service now records on the courseware, read straight from the service;
        // publish returned the same id.
        const Json unit = fetched(QStringLiteral("logical-courseware/lc_medchem_ch9"));
        QCOMPARE(QString::fromStdString(unit.at("lesson").at("id").get<std::string>()), *lesson);
        // With the thread read failing, the job keeps the state from loading; with the courseware
        // read failing, the store's courseware still has no lesson.
        if (failing.contains(QStringLiteral("agent-threads")))
            QCOMPARE(store.thread()->latestJob->state, QStringLiteral("awaiting_approval"));
        else
            QVERIFY(!store.courseware()->lesson); // not read back
    }

    // ---------------------------------------------------------------------------------------
    // The event stream

    // A replayed event is recorded once.
    void eventsAreRecordedOnce()
    {
        ManualSleepClock clock;
        CourseAgentStore store(clock);
        loadRunning(store);
        // Frames a, b, a again, c, then a keep-alive delayed 10000 ms that keeps the connection
        // open until the test stops it.
        service->scriptStream(
            "GET", runningEvents,
            Json::array({eventChunk("a", "message"), eventChunk("b", "message"), eventChunk("a", "message"),
                         eventChunk("c", "message"), chunk(": keep-alive\n\n", 10000)}));
        auto run = store.streamEvents();
        // "c" comes after the repeated "a", so once it is in, the repeat has been seen too.
        QTRY_COMPARE_WITH_TIMEOUT(store.events().size(), std::size_t(3), 15000);
        QCOMPARE(idsOf(store.events()), (QStringList{"a", "b", "c"}));
        // Stopping is needed to end the run; otherwise the delayed keep-alive keeps it reading.
        store.stopStreaming();
        QCOMPARE(endOf(std::move(run)), QStringLiteral("end"));
    }

    // The stream asks the service for no motion exactly while the setting is on as it opens.
    void streamFollowsReduceMotion_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("reduced motion") << true;
        QTest::newRow("full motion") << false;
    }
    void streamFollowsReduceMotion()
    {
        QFETCH(bool, reduced);
        // The guard switches reduced motion off when the test leaves, even on a failed check, so
        // later tests are not affected.
        const auto restore = qScopeGuard([] { ReduceMotion::setOn(false); });
        // The setting is applied before the stream opens, since the request headers are set when
        // the connection opens.
        ReduceMotion::setOn(reduced);
        ManualSleepClock clock;
        CourseAgentStore store(clock);
        loadRunning(store);
        service->scriptStream("GET", runningEvents,
                              Json::array({eventChunk("e1", "message"), chunk(": keep-alive\n\n", 10000)}));
        auto run = store.streamEvents();
        QTRY_COMPARE_WITH_TIMEOUT(store.events().size(), std::size_t(1), 15000);
        const auto opened = service->requestsTo(QString::fromStdString(runningEvents), "GET");
        QCOMPARE(opened.size(), std::size_t(1));
        // The prefer header is present only with reduced motion on, and then holds
        // "reduced-motion".
        QCOMPARE(StudyService::hasHeader(opened[0], "prefer"), reduced);
        if (reduced)
            QCOMPARE(StudyService::header(opened[0], "prefer"), QStringLiteral("reduced-motion"));
        store.stopStreaming();
        QCOMPARE(endOf(std::move(run)), QStringLiteral("end"));
    }

    // Progress events ask for a refresh of the thread, debounced to one per burst: the fetch goes
    // out 0.35 s after the first of them, however many follow meanwhile.
    void progressBurstRefreshesOnce()
    {
        ManualSleepClock clock;
        CourseAgentStore store(clock);
        loadRunning(store);
        // Three progress events in one burst, then a delayed keep-alive that holds the connection
        // open.
        service->scriptStream("GET", runningEvents,
                              Json::array({eventChunk("e1", "stage_started"), eventChunk("e2", "stage_progress"),
                                           eventChunk("e3", "stage_completed"), chunk(": keep-alive\n\n", 10000)}));
        auto run = store.streamEvents();
        QTRY_COMPARE_WITH_TIMEOUT(store.events().size(), std::size_t(3), 15000);
        // Three events asked for only one sleep, of 350 ms, which is the debounce.
        QCOMPARE(clock.asked().size(), std::size_t(1));
        QCOMPARE(qint64(clock.asked()[0].count()), qint64(350));

        // The fetch can only follow the debounce's sleep: while it still waits, none went out.
        ReplyLog replies;
        clock.advance(349ms);
        // At 349 ms the debounce sleep is still pending, and it shows the 350 ms asked for.
        QCOMPARE(clock.pending(), std::vector{std::chrono::milliseconds(350ms)});
        QCOMPARE(service->requestCount("GET", runningThreadPath), std::size_t(0));
        // The last millisecond ends the sleep, and only then does the thread fetch go out.
        clock.advance(1ms);
        QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("GET", runningThreadPath), std::size_t(1), 15000);
        // Its answer has been taken in, and no second sleep, so no second fetch, followed.
        QTRY_COMPARE_WITH_TIMEOUT(replies.ended(QString::fromStdString(runningThreadPath)), 1, 15000);
        // Queued events are run so the store has handled the reply before the test checks that no
        // new sleep followed.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!clock.isSleeping());
        QCOMPARE(service->requestCount("GET", runningThreadPath), std::size_t(1));
        QCOMPARE(clock.asked().size(), std::size_t(1));
        store.stopStreaming();
        QCOMPARE(endOf(std::move(run)), QStringLiteral("end"));
    }

    // Which events ask for a refresh.
    void refreshTriggers_data()
    {
        // Columns: the event type, and how many thread fetches it should cause (0 or 1).
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("fetches");
        // message and run_created cause no refresh; each stage event, artifact_updated and
        // approval_required cause one.
        QTest::newRow("message") << "message" << 0;
        QTest::newRow("run_created") << "run_created" << 0;
        QTest::newRow("stage_started") << "stage_started" << 1;
        QTest::newRow("stage_progress") << "stage_progress" << 1;
        QTest::newRow("stage_completed") << "stage_completed" << 1;
        QTest::newRow("artifact_updated") << "artifact_updated" << 1;
        QTest::newRow("approval_required") << "approval_required" << 1;
    }
    void refreshTriggers()
    {
        QFETCH(QString, type);
        QFETCH(int, fetches);
        ManualSleepClock clock;
        CourseAgentStore store(clock);
        loadRunning(store);
        service->scriptStream("GET", runningEvents,
                              Json::array({eventChunk("e1", type.toStdString()), chunk(": keep-alive\n\n", 10000)}));
        auto run = store.streamEvents();
        QTRY_COMPARE_WITH_TIMEOUT(store.events().size(), std::size_t(1), 15000);
        // Each refreshing event asks for exactly one debounce sleep, and the others ask for none.
        QCOMPARE(int(clock.asked().size()), fetches);
        // Advancing 350 ms ends any debounce that was asked for.
        clock.advance(350ms);
        // A fetch is waited for however slow the machine; without a sleep asked for above, none
        // can go out.
        if (fetches > 0)
            QTRY_COMPARE_WITH_TIMEOUT(int(service->requestCount("GET", runningThreadPath)), fetches, 15000);
        QVERIFY(!clock.isSleeping());
        // The exact count also holds for zero: no fetch went out for a non-refreshing event.
        QCOMPARE(int(service->requestCount("GET", runningThreadPath)), fetches);
        store.stopStreaming();
        QCOMPARE(endOf(std::move(run)), QStringLiteral("end"));
    }

    // Without a latest job nothing is opened and the last run record stays.
    void noJobOpensNothing()
    {
        ManualSleepClock clock(true);
        CourseAgentStore store(clock);
        loadRunning(store);
        Json finished = fetched(QStringLiteral("agent-threads/at_pharm_ch5"));
        // The thread read after the connection shows the job awaiting approval, so the first run
        // ends after recording e1.
        finished["latest_job"]["state"] = "awaiting_approval";
        service->scriptStream("GET", runningEvents, Json::array({eventChunk("e1", "message")}));
        service->answer("GET", runningThreadPath, 200, finished);
        QCOMPARE(endOf(store.streamEvents()), QStringLiteral("end"));
        QCOMPARE(idsOf(store.events()), QStringList{"e1"});

        // Moving to lc_pharm_ch4 with a new thread leaves the store without a job.
        await(store.load(QStringLiteral("lc_pharm_ch4")));
        await(store.createThread(QStringLiteral("guided")));
        QVERIFY(store.thread());
        QVERIFY(!store.jobID());
        service->clearLog();
        int changes = 0;
        connect(&store, &CourseAgentStore::changed, this, [&changes] { ++changes; });
        // With no job the stream task ends at once, sends nothing, emits no change, and the record
        // from the earlier run stays.
        QCOMPARE(endOf(store.streamEvents()), QStringLiteral("end"));
        QCOMPARE(service->log().size(), std::size_t(0));
        QCOMPARE(idsOf(store.events()), QStringList{"e1"});
        QCOMPARE(changes, 0);
    }

    // While the job runs, an ended connection is followed by a pause of 2, 4, 8, 8, 8 s; five
    // reconnects in a row without an event and the stream gives up. A connection that brought an
    // event starts the count afresh; keep-alives do not.
    void reconnectsAndGivesUp_data()
    {
        // Columns: service faults to set, each with path, status and times; scripted streams, each
        // with chunks and times; the expected pauses in seconds; the event ids recorded; and the
        // stream error expected.
        QTest::addColumn<Json>("faults");
        QTest::addColumn<Json>("plans");
        QTest::addColumn<QList<double>>("pauses");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("streamError");
        const QList<double> fivePauses{2, 4, 8, 8, 8};
        // Five 503s then one 502: six connections, five pauses between them, and the last
        // failure's text is what shows.
        QTest::newRow("six failing connections: the last one's text")
            << Json::array({Json{{"path", runningEvents}, {"status", 503}, {"times", 5}},
                            Json{{"path", runningEvents}, {"status", 502}, {"times", 1}}})
            << Json::array() << fivePauses << QStringList() << serverText(502);
        QTest::newRow("six closes with keep-alives only")
            << Json::array() << Json::array({Json{{"chunks", keepAlives}, {"times", 6}}}) << fivePauses << QStringList()
            << QStringLiteral("实时连接已断开");
        // Three empty closes give 2, 4, 8; the event connection resets the count, so the pause
        // after it is 2 again; five more empty closes give 4, 8, 8, 8 and the stream gives up:
        // nine connections, eight pauses.
        QTest::newRow("an event starts the count afresh")
            << Json::array()
            << Json::array({Json{{"chunks", keepAlives}, {"times", 3}},
                            Json{{"chunks", Json::array({eventChunk("e1", "message")})}, {"times", 1}},
                            Json{{"chunks", keepAlives}, {"times", 5}}})
            << QList<double>{2, 4, 8, 2, 4, 8, 8, 8} << QStringList{"e1"} << QStringLiteral("实时连接已断开");
        // The thread read that follows each connection fails with 503, and its text is the stream
        // error shown when the stream gives up.
        QTest::newRow("a failing thread refetch: its text")
            << Json::array({Json{{"path", runningThreadPath}, {"status", 503}, {"times", 0}}})
            << Json::array({Json{{"chunks", keepAlives}, {"times", 6}}}) << fivePauses << QStringList()
            << serverText(503);
    }
    void reconnectsAndGivesUp()
    {
        QFETCH(Json, faults);
        QFETCH(Json, plans);
        QFETCH(QList<double>, pauses);
        QFETCH(QStringList, events);
        QFETCH(QString, streamError);
        ManualSleepClock clock(true);
        CourseAgentStore store(clock);
        loadRunning(store);
        // Each fault is a copy, so the method and body are added per entry without changing the
        // row's data.
        for (Json fault : faults) {
            fault["method"] = "GET";
            fault["body"] = Json{{"detail", "test_failure"}};
            service->fault(fault);
        }
        for (const Json &each : plans)
            service->scriptStream("GET", runningEvents, each.at("chunks"), each.at("times").get<int>());

        QCOMPARE(endOf(store.streamEvents()), QStringLiteral("end"));
        QCOMPARE(secondsOf(clock.asked()), pauses);
        // Each connection is followed by one thread read, so both counts are one more than the
        // pauses.
        QCOMPARE(service->requestCount("GET", runningEvents), std::size_t(pauses.size() + 1));
        QCOMPARE(service->requestCount("GET", runningThreadPath), std::size_t(pauses.size() + 1));
        QCOMPARE(idsOf(store.events()), events);
        QCOMPARE(store.streamError(), std::optional<QString>(streamError));
        // Giving up ends only the stream; the job is still shown as running.
        QVERIFY(store.isRunning());
        service->clearFaults();
    }

    // A connection ends and the thread, read again, shows the job finished or replaced: the run
    // ends there, without a stream error, and keeps its record.
    void runEndsWhenTheJobMovesOn_data()
    {
        // Columns: the state of the latest job in the thread read back, and its id.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("job");
        QTest::newRow("awaiting approval") << "awaiting_approval"
                                           << "job_pharm_ch5";
        QTest::newRow("succeeded") << "succeeded"
                                   << "job_pharm_ch5";
        QTest::newRow("failed") << "failed"
                                << "job_pharm_ch5";
        QTest::newRow("cancelled") << "cancelled"
                                   << "job_pharm_ch5";
        // Still running but with another id: the job was replaced, which also ends the run.
        QTest::newRow("replaced by a running job") << "running"
                                                   << "job_other";
    }
    void runEndsWhenTheJobMovesOn()
    {
        QFETCH(QString, state);
        QFETCH(QString, job);
        ManualSleepClock clock(true);
        CourseAgentStore store(clock);
        loadRunning(store);
        Json thread = fetched(QStringLiteral("agent-threads/at_pharm_ch5"));
        thread["latest_job"]["state"] = state.toStdString();
        thread["latest_job"]["id"] = job.toStdString();
        service->scriptStream("GET", runningEvents, Json::array({eventChunk("e1", "message")}));
        service->answer("GET", runningThreadPath, 200, thread);

        QCOMPARE(endOf(store.streamEvents()), QStringLiteral("end"));
        // No pause was asked for, so the run ended after its first connection instead of
        // reconnecting.
        QCOMPARE(clock.asked().size(), std::size_t(0));
        QCOMPARE(service->requestCount("GET", runningEvents), std::size_t(1));
        // The store now shows the job id from the thread read back, including a replacement.
        QCOMPARE(store.jobID(), std::optional<QString>(job));
        QVERIFY(!store.streamError());
        QCOMPARE(idsOf(store.events()), QStringList{"e1"});
    }

    // Stopping the stream ends the run quietly: during a read its connection closes, during a
    // pause no connection follows.
    void stoppingEndsTheRunQuietly_data()
    {
        QTest::addColumn<bool>("duringPause");
        QTest::newRow("during a read") << false;
        QTest::newRow("during a pause") << true;
    }
    void stoppingEndsTheRunQuietly()
    {
        QFETCH(bool, duringPause);
        ManualSleepClock clock;
        CourseAgentStore store(clock);
        loadRunning(store);
        // In the pause row the stream is scripted so the run is soon waiting out a pause; in the
        // read row a delayed keep-alive holds the connection open.
        if (duringPause)
            service->scriptStream("GET", runningEvents, keepAlives, 0);
        else
            service->scriptStream("GET", runningEvents,
                                  Json::array({eventChunk("e1", "message"), chunk(": keep-alive\n\n", 10000)}));
        auto run = store.streamEvents();
        // The stop comes only once the run is at the point being tested: a pending pause, or the
        // event read.
        if (duringPause)
            QTRY_COMPARE_WITH_TIMEOUT(int(clock.pending().size()), 1, 15000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(store.events().size(), std::size_t(1), 15000);

        store.stopStreaming();
        QCOMPARE(endOf(std::move(run)), QStringLiteral("end"));
        // The service must see the connection closed by the client, not merely left open.
        if (!duringPause)
            QCOMPARE(service->waitForStreamState(QStringLiteral("closed_by_client")),
                     QStringLiteral("closed_by_client"));
        // The run has ended and sleeps on nothing: no reconnect can follow, however long.
        QVERIFY(!clock.isSleeping());
        const std::size_t asked = clock.asked().size();
        clock.advance(60s);
        QCOMPARE(clock.asked().size(), asked);
        // Still only one connection: stopping during the pause opened no new one.
        QCOMPARE(service->requestCount("GET", runningEvents), std::size_t(1));
        QVERIFY(!store.streamError());
        service->clearScriptedStreams();
    }

    // A new run replaces the one before: its connection closes and the record starts empty.
    void newRunReplacesTheLast()
    {
        ManualSleepClock clock;
        CourseAgentStore store(clock);
        loadRunning(store);
        // Two scripted streams; the first connection gets e1 and the second e2.
        service->scriptStream("GET", runningEvents,
                              Json::array({eventChunk("e1", "message"), chunk(": keep-alive\n\n", 10000)}));
        service->scriptStream("GET", runningEvents,
                              Json::array({eventChunk("e2", "message"), chunk(": keep-alive\n\n", 10000)}));
        auto first = store.streamEvents();
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(store.events()), QStringList{"e1"}, 15000);
        // Restarting bumps the epoch; the next streamEvents begins a new run.
        store.restartStream();
        QCOMPARE(store.streamEpoch(), 1);
        auto second = store.streamEvents();
        // The first run ends normally once the second one starts.
        QCOMPARE(endOf(std::move(first)), QStringLiteral("end"));
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(store.events()), QStringList{"e2"}, 15000);
        // Two connections in all, and the first is closed by the client.
        QCOMPARE(service->streamStates().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(service->streamStates().value(0), QStringLiteral("closed_by_client"), 15000);
        store.stopStreaming();
        QCOMPARE(endOf(std::move(second)), QStringLiteral("end"));
    }

    // The store goes while its stream reads, while a refresh waits out its debounce, or while
    // that refresh's fetch is in flight: the run ends without touching it, the connection closes,
    // and nothing of it runs later.
    void storeGoesMidRun_data()
    {
        // Column: where the run is when the store is destroyed: reading the stream, waiting out
        // the debounce, or with the refresh fetch in flight.
        QTest::addColumn<QString>("when");
        QTest::newRow("mid-stream") << "stream";
        QTest::newRow("mid-debounce") << "debounce";
        QTest::newRow("mid-refresh fetch") << "fetch";
    }
    void storeGoesMidRun()
    {
        QFETCH(QString, when);
        ManualSleepClock clock;
        // The store is held by a unique_ptr so the test can destroy it while its run goes on.
        auto store = std::make_unique<CourseAgentStore>(clock);
        loadRunning(*store);
        // A message event asks for no refresh, so only the debounce and fetch rows have a sleep
        // pending.
        const std::string type = when == u"stream" ? "message" : "stage_started";
        service->scriptStream("GET", runningEvents,
                              Json::array({eventChunk("e1", type), chunk(": keep-alive\n\n", 10000)}));
        auto run = store->streamEvents();
        QTRY_COMPARE_WITH_TIMEOUT(store->events().size(), std::size_t(1), 15000);
        if (when != u"stream")
            QCOMPARE(int(clock.pending().size()), 1);
        if (when == u"fetch") {
            // The thread fetch is held so it is still in flight when the store goes.
            service->hold("GET", runningThreadPath, "fetch"); // in flight until the store goes
            // Advancing 350 ms ends the debounce and lets the held fetch go out.
            clock.advance(350ms);
            QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("GET", runningThreadPath), std::size_t(1), 15000);
        }

        // Destroying the store ends its run with "owner gone" instead of "end".
        store.reset();
        QCOMPARE(endOf(std::move(run)), QStringLiteral("owner gone"));
        QCOMPARE(service->waitForStreamState(QStringLiteral("closed_by_client")), QStringLiteral("closed_by_client"));
        // No sleep is left pending after the store goes, and advancing a minute asks for no new
        // one.
        QCOMPARE(int(clock.pending().size()), 0);
        const std::size_t asked = clock.asked().size();
        clock.advance(60s);
        QCOMPARE(clock.asked().size(), asked);
        // Only the fetch row made a thread fetch, the one already in flight; no stream reconnect
        // followed in any row.
        QCOMPARE(service->requestCount("GET", runningThreadPath), std::size_t(when == u"fetch" ? 1 : 0));
        QCOMPARE(service->requestCount("GET", runningEvents), std::size_t(1));
    }
};

ORVANE_TEST_MAIN(TestCourseAgentStore)
#include "tst_courseagentstore.moc"
