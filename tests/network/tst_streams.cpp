/*
 * Tests streamed API responses and uploads against the local study service that the base test
 * class provides and scripts per case. Streams are read through EventStream::next, either directly
 * by drain or through a RequestScope inside ReaderStore, and endOf reduces every ending to one
 * word so that cases can compare it. Cases cover when events arrive, closing the connection once
 * the reader lets go, retrying after a 401 refresh, HTTP error and timeout endings, decoding of
 * assistant and agent events, checks on upload destinations, and the text a user reads on failure.
 * Cases that override the API base URL set it back to service->baseUrl() so later cases reach the
 * service again.
 */
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TaskEnd.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "model/AccountRecords.h"
#include "model/LibraryRecords.h"
#include "network/APIClient.h"
#include "network/APIConfig.h"
#include "network/OrvaneAPI/Uploads.h"
#include "network/OrvaneStreams.h"
#include "network/RequestScope.h"
#include "network/TokenStore.h"
#include "network/TransferError.h"
#include "network/Uploads.h"
#include "support/AppBus.h"
#include "support/ErrorText.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

// How a stream or call ended, as one comparable word.
QString endOf(const std::exception_ptr &error)
{
    // A null exception pointer means the stream or call ended normally.
    if (!error)
        return QStringLiteral("end");
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        switch (e.kind()) {
        case APIError::Kind::Server:
            // Shows status and error code, with "-" when the error carries no code; for example a
            // 503 whose detail is "model_gateway_not_configured" gives
            // "server(503,model_gateway_not_configured)".
            return QStringLiteral("server(%1,%2)").arg(e.status()).arg(e.code().value_or(QStringLiteral("-")));
        case APIError::Kind::RateLimited:
            return QStringLiteral("rateLimited");
        case APIError::Kind::Decoding:
            return QStringLiteral("apiDecoding");
        case APIError::Kind::Unknown:
            return QStringLiteral("unknown");
        case APIError::Kind::Offline:
            return QStringLiteral("offline");
        case APIError::Kind::TimedOut:
            return QStringLiteral("timedOut");
        case APIError::Kind::Unauthorized:
            return QStringLiteral("unauthorized");
        }
    } catch (const coding::DecodingError &) {
        return QStringLiteral("decoding");
    } catch (const TransferError &) {
        return QStringLiteral("transfer");
    } catch (const OperationCancelled &) {
        return QStringLiteral("cancelled");
    } catch (const OwnerGone &) {
        return QStringLiteral("owner gone");
    } catch (const Superseded &) {
        return QStringLiteral("superseded");
    } catch (...) {
    }
    // Reached by any exception type not caught above, and by an APIError kind outside the switch.
    return QStringLiteral("other");
}

template<class T> QString endOfCall(QCoro::Task<T> task)
{
    try {
        // Runs the task to completion; any exception it throws is reduced by endOf, and a normal
        // return gives "end".
        await(std::move(task));
    } catch (...) {
        return endOf(std::current_exception());
    }
    return QStringLiteral("end");
}

QString render(const ServerSentEvent &event)
{
    return event.event + u'|' + QString::fromUtf8(event.data);
}

QString render(const AgentEvent &event)
{
    return event.eventType + u'#' + QString::number(event.sequence);
}

// Meta shows both ids, delta its text, and done the reply id, so a row can list the whole update
// sequence.
QString render(const AssistantStreamUpdate &update)
{
    switch (update.kind()) {
    case AssistantStreamUpdate::Kind::Meta:
        return QStringLiteral("meta:") + update.meta()->conversationId + u'/' + update.meta()->messageId;
    case AssistantStreamUpdate::Kind::Delta:
        return QStringLiteral("delta:") + *update.delta();
    case AssistantStreamUpdate::Kind::Done:
        return QStringLiteral("done:") + update.done()->id;
    }
    return {};
}

// Reads a stream to its end: what it handed over, and how it ended.
struct Drained
{
    QStringList items;
    QString end;
};

// Reads until next yields an empty optional, which marks the normal end; an exception stops the
// loop but keeps the items already read, so a case can check the events before a failure as well
// as the failure word.
template<class T> Drained drain(EventStream<T> &stream)
{
    Drained out;
    try {
        while (true) {
            std::optional<T> item = await(stream.next());
            if (!item)
                break;
            out.items << render(*item);
        }
        out.end = QStringLiteral("end");
    } catch (...) {
        out.end = endOf(std::current_exception());
    }
    return out;
}

// Sent as hex, so a chunk may end in the middle of a UTF-8 character.
Json chunk(const QByteArray &bytes, int delayMs = 0)
{
    // delay_ms is how long the service waits, in milliseconds, before it writes this chunk.
    return Json{{"hex", bytes.toHex(' ').toStdString()}, {"delay_ms", delayMs}};
}

QByteArray agentEventJson(int sequence, const char *type)
{
    // The id is "e" plus the sequence, so render shows such an event as "<type>#<sequence>".
    return QByteArray("{\"id\":\"e") + QByteArray::number(sequence) +
           "\",\"sequence\":" + QByteArray::number(sequence) + ",\"event_type\":\"" + type +
           "\",\"data\":{\"stage\":\"outline\"},\"created_at\":\"2025-03-01T08:00:00Z\"}";
}

// A store that shows a stream as it arrives, as the lesson assistant and the agent job view
// do: it holds the stream and its request scope, and writes to itself after every read, so a
// read that resumes into a dead store shows up under ASan.
template<class T> class ReaderStore
{
public:
    EventStream<T> events;
    QStringList shown;

    QCoro::Task<void> read()
    {
        // Each read uses the same kind, so a later read through this scope supersedes one that is
        // still waiting, as replacingTheStreamSupersedesItsRead expects.
        const QString kind = QStringLiteral("events");
        try {
            while (true) {
                std::optional<T> item = co_await requests.next(kind, events);
                if (!item)
                    break;
                shown << render(*item);
            }
            shown << QStringLiteral("end");
        } catch (const std::exception &error) {
            // The tests expect OwnerGone and Superseded to leave read() as exceptions without
            // adding an entry here.
            shown << QStringLiteral("failed: ") + orvaneMessage(error);
        }
    }

    // Members are destroyed in reverse order of declaration, so the scope goes before events when
    // the store is destroyed.
    RequestScope requests;
};

// Destroys a ReaderStore of `stream` once it has shown its first item; how its read ended.
template<class T> QString destroyMidRead(EventStream<T> stream, const QString &first)
{
    auto store = std::make_unique<ReaderStore<T>>();
    store->events = std::move(stream);
    auto reading = store->read();
    // Waits up to 1000 × 10 ms = 10 s for the first item to be shown.
    for (int i = 0; i < 1000 && store->shown.isEmpty(); ++i)
        QTest::qWait(10);
    // Returns what was shown instead, so the caller's comparison with "owner gone" fails and
    // prints it.
    if (store->shown != QStringList{first})
        return QStringLiteral("shown: ") + store->shown.join(u',');
    // The callers delay the second event by 5 s, so the read is waiting on it when the store goes.
    store.reset();
    // The coroutine task outlives the store; awaiting it now shows how the read ended.
    return endOfCall(std::move(reading));
}

} // namespace

class TestStreams : public SignedOutServiceTest
{
    Q_OBJECT

    QString storedAccess() { return await(TokenStore::accessToken()).value_or(QString()); }

    // The timeout is in seconds, as the 0.3 and 0.4 rows of endings use it.
    static Endpoint testEvents(double timeout = 120)
    {
        Endpoint endpoint{QStringLiteral("test/events")};
        endpoint.timeout = timeout;
        return endpoint;
    }

    // What ended an assistant answer, if anything did.
    static std::exception_ptr failureOfAnswer()
    {
        // The final true asks for reduced motion, as realStreamsAndTheirRequests shows; the
        // updates are read and dropped, and only the ending counts.
        EventStream<AssistantStreamUpdate> answer = OrvaneAPI::streamAssistant(
            QStringLiteral("半衰期是什么？"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
        try {
            while (true) {
                std::optional<AssistantStreamUpdate> update = await(answer.next());
                if (!update)
                    return nullptr;
            }
        } catch (...) {
            return std::current_exception();
        }
    }

    // Returns the exception the task threw, or null when it finished normally.
    template<class T> static std::exception_ptr failureOf(QCoro::Task<T> task)
    {
        try {
            await(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

private Q_SLOTS:
    // Whatever fails, the student reads one of the client's own Chinese texts: never a decoder's
    // diagnostic, never Qt's English description of a network failure (which names hosts and ports).
    void failuresReadInChinese_data()
    {
        const QString offline = QStringLiteral("网络似乎断开了，检查连接后再试。");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::newRow("an event that does not decode")
            << "undecodable" << QStringLiteral("服务端返回的数据看不懂，可能是版本不匹配。");
        QTest::newRow("remote host closed mid-stream") << "closed" << offline;
        QTest::newRow("connection refused") << "refused" << offline;
        QTest::newRow("host not found") << "no host" << offline;
        QTest::newRow("a stream against a closed port") << "stream refused" << offline;
        QTest::newRow("an upload to a closed port") << "upload refused" << offline;
    }
    void failuresReadInChinese()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        service->signIn();
        // The same closed loopback port serves the refused cases for a plain request, a stream and
        // an upload.
        const QUrl closedPort(QStringLiteral("http://127.0.0.1:9/api/v1"));
        std::exception_ptr failure;
        if (how == u"undecodable") {
            service->scriptStream("POST", "assistant/chat/stream",
                                  Json::array({chunk(QByteArray("event: meta\ndata: {}\n\n"))}));
            // A meta event whose data lacks both ids fails to decode, so the reader must get the
            // client's decoding text rather than the decoder's diagnostic.
            failure = failureOfAnswer();
        } else if (how == u"closed") {
            service->cut("POST", "assistant/chat/stream", 0);
            failure = failureOfAnswer();
        } else if (how == u"refused") {
            APIConfig::overrideBaseUrlForTesting(closedPort);
            failure = failureOf(APIClient::shared().send<OrvaneUser>(Endpoint{QStringLiteral("me")}));
        } else if (how == u"no host") {
            // The reserved .invalid top-level domain never resolves, so the host lookup fails.
            APIConfig::overrideBaseUrlForTesting(QUrl(QStringLiteral("http://orvane-nowhere.invalid/api/v1")));
            failure = failureOf(APIClient::shared().send<OrvaneUser>(Endpoint{QStringLiteral("me")}));
        } else if (how == u"stream refused") {
            APIConfig::overrideBaseUrlForTesting(closedPort);
            failure = failureOfAnswer();
        } else if (how == u"upload refused") {
            // The upload URL points at the closed port directly, so no base URL override is
            // needed.
            UploadDescriptor descriptor{QStringLiteral("PUT"), QStringLiteral("http://127.0.0.1:9/_objects/k1"), {}};
            failure = failureOf(OrvaneAPI::upload(QByteArray("bytes"), descriptor));
        }
        // The base URL is restored before the checks, so a failing check cannot leave later cases
        // pointed at the closed port.
        APIConfig::overrideBaseUrlForTesting(service->baseUrl());
        QVERIFY(failure);
        // orvaneMessage gives the text shown to the user for the stored exception.
        QCOMPARE(orvaneMessage(failure), text);
    }

    // Each event reaches the reader while the service is still pausing before the next one (a
    // pause long enough that a starved reader still takes the first event within it).
    void eventsArriveAsTheyAreSent()
    {
        // The second event is written 4000 ms after the first.
        service->scriptStream("*", "/api/v1/test/events",
                              Json::array({chunk("data: one\n\n"), chunk("data: two\n\n", 4000)}));
        QElapsedTimer clock;
        clock.start();
        EventStream<ServerSentEvent> events = APIClient::shared().stream(testEvents(), false);
        const auto first = await(events.next());
        const qint64 firstAt = clock.elapsed();
        QVERIFY(first);
        QCOMPARE(render(*first), QStringLiteral("message|one"));
        // The service still holds the stream open, which proves the first event reached the reader
        // before the second one was written.
        QCOMPARE(service->lastStreamState(), QStringLiteral("open")); // event two is not written yet

        const auto second = await(events.next());
        QVERIFY(second);
        QCOMPARE(render(*second), QStringLiteral("message|two"));
        // Requires a gap of at least 350 ms, far below the 4000 ms pause, so a slow machine still
        // passes; the gap is printed on failure.
        QVERIFY2(clock.elapsed() - firstAt >= 350, qPrintable(QString::number(clock.elapsed() - firstAt)));
        QVERIFY(!await(events.next()));
        // After the empty read the service reports the stream as written to the end.
        QCOMPARE(service->lastStreamState(), QStringLiteral("finished"));
    }

    // The request goes out when the stream is created; what arrives unread waits in the stream.
    void requestStartsBeforeReading()
    {
        service->scriptStream("*", "/api/v1/test/events",
                              Json::array({chunk("data: one\n\n"), chunk("data: two\n\n", 50)}));
        EventStream<ServerSentEvent> events = APIClient::shared().stream(testEvents(), false);
        // The service writes the whole body before the client calls next even once, which can only
        // happen if creating the stream sent the request.
        QCOMPARE(service->waitForStreamState(QStringLiteral("finished"), 20s), QStringLiteral("finished"));
        // Gives the last bytes time to reach the client, so drain reads them from the stream's
        // buffer.
        QTest::qWait(50);
        const Drained drained = drain(events);
        QCOMPARE(drained.items, (QStringList{"message|one", "message|two"}));
        QCOMPARE(drained.end, QStringLiteral("end"));
    }

    // However the reader lets go, the connection closes at once and the reader is not left waiting.
    void lettingGoClosesTheConnection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("handle dropped") << "drop";
        QTest::newRow("closed while a read waits") << "close";
        QTest::newRow("reading scope destroyed") << "scope";
        QTest::newRow("agent stream dropped") << "agent";
    }
    void lettingGoClosesTheConnection()
    {
        QFETCH(QString, how);
        service->signIn();
        if (how == u"agent") {
            service->scriptStream("*", "/api/v1/agent-jobs/j1/events",
                                  Json::array({chunk("data: " + agentEventJson(1, "run_created") + "\n\n"),
                                               chunk("data: " + agentEventJson(2, "done") + "\n\n", 5000)}));
            auto agent =
                std::make_unique<EventStream<AgentEvent>>(OrvaneAPI::streamAgentEvents(QStringLiteral("j1"), false));
            // One event is read; the next is 5 s away, so the connection is still open when the
            // handle goes.
            QVERIFY(await(agent->next()));
            agent.reset();
            // The service must see the client close the connection; with the second chunk still
            // pending it cannot have finished on its own.
            QCOMPARE(service->waitForStreamState(QStringLiteral("closed_by_client"), 20s),
                     QStringLiteral("closed_by_client"));
            return;
        }

        service->scriptStream("*", "/api/v1/test/events",
                              Json::array({chunk("data: one\n\n"), chunk("data: two\n\n", 5000)}));
        auto events = std::make_unique<EventStream<ServerSentEvent>>(APIClient::shared().stream(testEvents(), false));
        QVERIFY(await(events->next()));
        if (how == u"drop") {
            events.reset();
        } else if (how == u"close") {
            // The read starts before close and waits on the delayed second event.
            auto pending = events->next();
            QTest::qWait(50);
            events->close();
            // close ends the waiting read with OperationCancelled.
            QCOMPARE(endOfCall(std::move(pending)), QStringLiteral("cancelled"));
        } else {
            auto scope = std::make_unique<RequestScope>();
            auto pending = scope->next(QStringLiteral("events"), *events);
            QTest::qWait(50);
            // Destroying the scope while its read waits makes the read end with OwnerGone.
            scope.reset();
            bool ownerGone = false;
            try {
                await(std::move(pending));
            } catch (const OwnerGone &) {
                ownerGone = true;
            }
            QVERIFY(ownerGone);
        }
        QCOMPARE(service->waitForStreamState(QStringLiteral("closed_by_client"), 20s),
                 QStringLiteral("closed_by_client"));
        // In the close and scope cases the handle still exists, and reading it again reports
        // cancelled, so losing the scope also closed the stream.
        if (events)
            QCOMPARE(endOfCall(events->next()), QStringLiteral("cancelled"));
    }

    // The store that reads a stream goes while a read waits: the read ends with OwnerGone and
    // never reaches the store's own failure handling; the connection closes.
    void storeDestroyedMidRead_data()
    {
        QTest::addColumn<bool>("agent");
        QTest::newRow("server-sent events") << false;
        QTest::newRow("agent events") << true;
    }
    void storeDestroyedMidRead()
    {
        QFETCH(bool, agent);
        service->signIn();
        QString ending;
        if (agent) {
            service->scriptStream("*", "/api/v1/agent-jobs/j1/events",
                                  Json::array({chunk("data: " + agentEventJson(1, "run_created") + "\n\n"),
                                               chunk("data: " + agentEventJson(2, "done") + "\n\n", 5000)}));
            ending = destroyMidRead(OrvaneAPI::streamAgentEvents(QStringLiteral("j1"), false),
                                    QStringLiteral("run_created#1"));
        } else {
            service->scriptStream("*", "/api/v1/test/events",
                                  Json::array({chunk("data: one\n\n"), chunk("data: two\n\n", 5000)}));
            ending = destroyMidRead(APIClient::shared().stream(testEvents(), false), QStringLiteral("message|one"));
        }
        // The read resumes only to end with OwnerGone, never in the store's catch.
        QCOMPARE(ending, QStringLiteral("owner gone"));
        // Here the close must be seen within 1 s.
        QCOMPARE(service->waitForStreamState(QStringLiteral("closed_by_client"), 1s),
                 QStringLiteral("closed_by_client"));
    }

    // A store that replaces its stream (a new question) reads the new one with the same kind:
    // the read of the old one ends superseded, never in the store's failure handling.
    void replacingTheStreamSupersedesItsRead()
    {
        service->scriptStream("*", "/api/v1/test/events",
                              Json::array({chunk("data: one\n\n"), chunk("data: two\n\n", 5000)}));
        ReaderStore<ServerSentEvent> store;
        store.events = APIClient::shared().stream(testEvents(), false);
        auto first = store.read();
        // Waits up to 10 s for the first event to be shown.
        QTRY_COMPARE_WITH_TIMEOUT(store.shown, QStringList{"message|one"}, 10000);
        // The stream is scripted again, so the second request gets a single event.
        service->scriptStream("*", "/api/v1/test/events", Json::array({chunk("data: again\n\n")}));
        // The new stream replaces the old one while the first read still waits on it.
        store.events = APIClient::shared().stream(testEvents(), false);
        auto second = store.read();
        QCOMPARE(endOfCall(std::move(first)), QStringLiteral("superseded"));
        QCOMPARE(endOfCall(std::move(second)), QStringLiteral("end"));
        // Both reads write into the same shown list: one event from each stream and "end" from the
        // second read, with no "failed:" entry from the first.
        QCOMPARE(store.shown, (QStringList{"message|one", "message|again", "end"}));
    }

    void unauthorizedStream_data()
    {
        QTest::addColumn<int>("rejections");
        QTest::addColumn<bool>("refreshFails");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("tokensKept");
        QTest::addColumn<int>("expiries");
        // rejections is how many times the stream answers 401; one row also makes the refresh
        // itself answer 401.
        QTest::newRow("refresh, then the repeat's events")
            << 1 << false << QStringList{"message|again"} << "end" << true << 0;
        // The repeat gets a second 401 and there is no second refresh; the stream ends
        // unauthorized but the tokens stay stored.
        QTest::newRow("401 again on the repeat") << 2 << false << QStringList{} << "unauthorized" << true << 0;
        // A failed refresh clears the stored tokens and emits sessionExpired once, and the stream
        // is not requested again.
        QTest::newRow("refresh fails") << 1 << true << QStringList{} << "unauthorized" << false << 1;
    }
    void unauthorizedStream()
    {
        QFETCH(int, rejections);
        QFETCH(bool, refreshFails);
        QFETCH(QStringList, events);
        QFETCH(QString, end);
        QFETCH(bool, tokensKept);
        QFETCH(int, expiries);
        service->signIn();
        const QString oldAccess = storedAccess();
        service->fault({{"path", "/api/v1/test/events"},
                        {"status", 401},
                        {"times", rejections},
                        {"body", {{"detail", "session_expired"}}}});
        if (refreshFails)
            service->fault(
                {{"path", "/api/v1/auth/refresh"}, {"status", 401}, {"body", {{"detail", "session_expired"}}}});
        service->scriptStream("*", "/api/v1/test/events", Json::array({chunk("data: again\n\n")}));
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);

        EventStream<ServerSentEvent> stream = APIClient::shared().stream(testEvents(), false);
        const Drained drained = drain(stream);
        QCOMPARE(drained.end, end);
        QCOMPARE(drained.items, events);
        // Every row refreshes exactly once, whatever the repeat answers.
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/refresh")).size(), std::size_t(1));
        QCOMPARE(await(TokenStore::hasStoredTokens()), tokensKept);
        QCOMPARE(expired.count(), expiries);

        const auto calls = service->requestsTo(QStringLiteral("/test/events"));
        // Two stream requests when the refresh worked (the first and the repeat), one when it
        // failed.
        QCOMPARE(calls.size(), std::size_t(refreshFails ? 1 : 2));
        if (!refreshFails) {
            // The repeat is built anew: the refreshed token and a request id of its own.
            QVERIFY(storedAccess() != oldAccess);
            QCOMPARE(StudyService::header(calls[1], "authorization"), QStringLiteral("Bearer ") + storedAccess());
            QVERIFY(StudyService::header(calls[0], "x-request-id") != StudyService::header(calls[1], "x-request-id"));
        }
    }

    void endings_data()
    {
        QTest::addColumn<Json>("fault");
        QTest::addColumn<Json>("chunks");
        QTest::addColumn<double>("timeout");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("end");
        const Json none;
        const Json noChunks = Json::array();
        const std::string pad60k(60'000, 'x');
        const std::string pad70k(70'000, 'x');

        // The fault answers before any chunk, so no events come in any of these error rows.
        QTest::newRow("503 with a code, before any event")
            << Json{{"status", 503}, {"body", {{"detail", "model_gateway_not_configured"}}}} << noChunks << 120.0
            << QStringList{} << "server(503,model_gateway_not_configured)";
        QTest::newRow("429") << Json{{"status", 429},
                                     {"body", {{"detail", {{"code", "x"}, {"retry_after_seconds", 5}}}}}}
                             << noChunks << 120.0 << QStringList{} << "rateLimited";
        // The body of about 60000 bytes is below 64 KiB (65536 bytes), so its detail is read as
        // the error code.
        QTest::newRow("error body within the limit is read")
            << Json{{"status", 500}, {"body", {{"detail", "model_gateway_not_configured"}, {"pad", pad60k}}}}
            << noChunks << 120.0 << QStringList{} << "server(500,model_gateway_not_configured)";
        // Around 70000 bytes is over the limit, so the body is dropped unread and the error has no
        // code, shown as "-".
        QTest::newRow("error body over 64 KiB is cut before it is read")
            << Json{{"status", 500}, {"body", {{"detail", "model_gateway_not_configured"}, {"pad", pad70k}}}}
            << noChunks << 120.0 << QStringList{} << "server(500,-)";
        // The timeouts are far from the service's pauses, so a starved machine cannot turn one into the other.
        QTest::newRow("no head within the timeout")
            << Json{{"delay_ms", 10000}} << Json::array({chunk("data: late\n\n")}) << 0.3 << QStringList{}
            << "timedOut";
        // The service closes the connection before it sends a response head.
        QTest::newRow("connection dropped before the head")
            << Json{{"drop", true}} << noChunks << 120.0 << QStringList{} << "unknown";
        // The 10 s pause after the first event exceeds the 0.4 s timeout, so the first event is
        // delivered and then the stream ends with a transfer error.
        QTest::newRow("silent mid-body for longer than the timeout")
            << none << Json::array({chunk("data: one\n\n"), chunk("data: two\n\n", 10000)}) << 0.4
            << QStringList{"message|one"} << "transfer";
        // Twenty chunks 200 ms apart take about 4 s in all, more than the 2.5 s timeout, but no
        // gap is longer than it.
        Json busy = Json::array();
        QStringList busyEvents;
        for (int i = 1; i <= 20; ++i) {
            busy.push_back(chunk("data: " + QByteArray::number(i) + "\n\n", 200));
            busyEvents << QStringLiteral("message|%1").arg(i);
        }
        // Ending normally shows that the timeout measures silence between bytes, not the total
        // length of the body.
        QTest::newRow("busy for longer than the timeout") << none << busy << 2.5 << busyEvents << "end";
        // CRLF and a UTF-8 character are both split across chunks, and the last event has no
        // closing blank line, so only the end of the body dispatches "b".
        QTest::newRow("pending event delivered at the end of the body")
            << none
            << Json::array({chunk("event: a\r\ndata: 1\r"), chunk("\nevent: b\rdata: \xe8", 30), chunk("\x8d\xaf", 30)})
            << 120.0 << QStringList{"a|1", QStringLiteral("b|药")} << "end";
    }
    void endings()
    {
        QFETCH(Json, fault);
        QFETCH(Json, chunks);
        QFETCH(double, timeout);
        QFETCH(QStringList, events);
        QFETCH(QString, end);
        // Rows without a fault pass a null Json.
        if (!fault.is_null()) {
            fault["path"] = "/api/v1/test/events";
            service->fault(fault);
        }
        // Rows whose fault answers at once script no stream.
        if (!chunks.empty())
            service->scriptStream("*", "/api/v1/test/events", chunks);
        EventStream<ServerSentEvent> stream = APIClient::shared().stream(testEvents(timeout), false);
        const Drained drained = drain(stream);
        QCOMPARE(drained.end, end);
        QCOMPARE(drained.items, events);
    }

    void redirectsAreNotFollowed()
    {
        // An empty-bodied 302 whose Location points at a scripted stream.
        service->fault({{"path", "/api/v1/test/events"},
                        {"status", 302},
                        {"raw_body", ""},
                        {"headers", {{"Location", "/api/v1/test/elsewhere"}}}});
        service->scriptStream("*", "/api/v1/test/elsewhere", Json::array({chunk("data: followed\n\n")}));
        EventStream<ServerSentEvent> stream = APIClient::shared().stream(testEvents(), false);
        // The redirect ends the stream as a server error without a code.
        QCOMPARE(drain(stream).end, QStringLiteral("server(302,-)"));
        // Gives a late follow-up request time to reach the service before its log is checked.
        QTest::qWait(200);
        QVERIFY(service->requestsTo(QStringLiteral("/test/elsewhere")).empty());
    }

    void nothingListening()
    {
        // Nothing listens on port 9 of the loopback interface; a stream knows no "offline".
        APIConfig::overrideBaseUrlForTesting(QUrl(QStringLiteral("http://127.0.0.1:9/api/v1")));
        EventStream<ServerSentEvent> stream = APIClient::shared().stream(testEvents(), false);
        const Drained drained = drain(stream);
        // Restored before the check, so a failing check cannot leave later cases on the closed
        // port.
        APIConfig::overrideBaseUrlForTesting(service->baseUrl());
        QCOMPARE(drained.end, QStringLiteral("unknown"));
    }

    // Both endpoint functions against the service's real streams, and what their requests carry.
    void realStreamsAndTheirRequests_data()
    {
        QTest::addColumn<bool>("reducedMotion");
        QTest::newRow("reduced motion") << true;
        QTest::newRow("full motion") << false;
    }
    void realStreamsAndTheirRequests()
    {
        QFETCH(bool, reducedMotion);
        service->signIn();
        EventStream<AssistantStreamUpdate> answer =
            OrvaneAPI::streamAssistant(QStringLiteral("半衰期是什么？"), QStringLiteral("l_pk_halflife"),
                                       QStringLiteral("c_pharmacology"), std::nullopt, std::nullopt, reducedMotion);
        const Drained updates = drain(answer);
        QCOMPARE(updates.end, QStringLiteral("end"));
        // At least a meta update, one delta and a done update.
        QVERIFY(updates.items.size() >= 3);
        QVERIFY(updates.items.first().startsWith(u"meta:"));
        QVERIFY(updates.items.last().startsWith(u"done:"));

        const auto chats = service->requestsTo(QStringLiteral("/assistant/chat/stream"), "POST");
        QCOMPARE(chats.size(), std::size_t(1));
        QCOMPARE(StudyService::header(chats[0], "accept"), QStringLiteral("text/event-stream"));
        QCOMPARE(StudyService::header(chats[0], "content-type"), QStringLiteral("application/json"));
        QCOMPARE(StudyService::header(chats[0], "authorization"), QStringLiteral("Bearer ") + storedAccess());
        QVERIFY(StudyService::hasHeader(chats[0], "x-request-id"));
        // The prefer header is sent only when reduced motion is asked for.
        QCOMPARE(StudyService::hasHeader(chats[0], "prefer"), reducedMotion);
        if (reducedMotion)
            QCOMPARE(StudyService::header(chats[0], "prefer"), QStringLiteral("reduced-motion"));
        // A new conversation: the absent ids are absent keys, not nulls.
        const Json body = jsonFrom(chats[0].at("body").get<std::string>());
        const Json expected{
            {"message", "半衰期是什么？"}, {"lesson_id", "l_pk_halflife"}, {"course_id", "c_pharmacology"}};
        QVERIFY2(body == expected, jsonText(body).c_str());

        // The agent stream asks for reduced motion as its caller says, like the assistant's.
        EventStream<AgentEvent> agent = OrvaneAPI::streamAgentEvents(QStringLiteral("job_pharm_ch3"), reducedMotion);
        const Drained events = drain(agent);
        QCOMPARE(events.end, QStringLiteral("end"));
        // The agent job stream carries exactly one event.
        QCOMPARE(events.items.size(), qsizetype(1));
        const auto jobs = service->requestsTo(QStringLiteral("/agent-jobs/job_pharm_ch3/events"), "GET");
        QCOMPARE(jobs.size(), std::size_t(1));
        QCOMPARE(StudyService::hasHeader(jobs[0], "prefer"), reducedMotion);
        if (reducedMotion)
            QCOMPARE(StudyService::header(jobs[0], "prefer"), QStringLiteral("reduced-motion"));
        // The agent stream is a GET without a body, so it sends no content-type.
        QVERIFY(!StudyService::hasHeader(jobs[0], "content-type"));
        QCOMPARE(StudyService::header(jobs[0], "accept"), QStringLiteral("text/event-stream"));
    }

    void jobIdStaysOneSegment()
    {
        service->signIn();
        // The id holds a slash, dots, a space and a question mark.
        EventStream<AgentEvent> agent = OrvaneAPI::streamAgentEvents(QStringLiteral("job/../x y?"), false);
        QCOMPARE(drain(agent).end, QStringLiteral("server(404,agent_job_not_found)"));
        // Each of those characters is percent-encoded, so the id stays one path segment and the
        // service answers that the job does not exist.
        QCOMPARE(service->requestsTo(QStringLiteral("/agent-jobs/job%2F..%2Fx%20y%3F/events")).size(), std::size_t(1));
    }

    void assistantUpdates_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<QString>("end");
        const QByteArray meta = jq("event: meta\ndata: {'conversation_id':'c1','message_id':'m1'}\n\n");
        const QByteArray done = jq("event: done\ndata: {'id':'r1','conversation_id':'c1','citations':[]}\n\n");
        auto delta = [](const char *text) {
            return jq(QByteArray("event: delta\ndata: {'delta':'" + QByteArray(text) + "'}\n\n"));
        };

        QTest::newRow("meta, three deltas, done")
            << meta + delta("半衰") + delta("期是") + delta("……") + done
            << QStringList{"meta:c1/m1", "delta:半衰", "delta:期是", "delta:……", "done:r1"} << "end";
        // An update after done is still handed over; only the end of the body ends the stream.
        QTest::newRow("a delta after done is handed over")
            << meta + done + delta("P.S.") << QStringList{"meta:c1/m1", "done:r1", "delta:P.S."} << "end";
        // An error event ends the stream as a 503 with code assistant_stream_failed even though
        // its data is not JSON; the delta after it is never delivered.
        QTest::newRow("error ends the stream whatever its data, earlier updates kept")
            << meta + delta("a") + "event: error\ndata: not json\n\n" + delta("b")
            << QStringList{"meta:c1/m1", "delta:a"} << "server(503,assistant_stream_failed)";
        // "Delta" differs in case from "delta", the unnamed event counts as "message", and
        // keep-alive is unknown, so all three are skipped without an error.
        QTest::newRow("other names skipped, exactly compared")
            << meta +
                   jq("event: Delta\ndata: {'delta':'x'}\n\ndata: {'delta':'y'}\n\nevent: keep-alive\ndata: {}\n\n") +
                   done
            << QStringList{"meta:c1/m1", "done:r1"} << "end";
        // A delta without its delta key fails to decode, and the stream ends before done.
        QTest::newRow("undecodable delta")
            << meta + jq("event: delta\ndata: {'text':'x'}\n\n") + done << QStringList{"meta:c1/m1"} << "decoding";
        // The citations key is required in done, so leaving it out ends with a decoding error.
        QTest::newRow("done without citations")
            << meta + jq("event: done\ndata: {'id':'r1','conversation_id':'c1'}\n\n") << QStringList{"meta:c1/m1"}
            << "decoding";
    }
    void assistantUpdates()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, updates);
        QFETCH(QString, end);
        service->scriptStream("*", "/api/v1/assistant/chat/stream", Json::array({chunk(body)}));
        EventStream<AssistantStreamUpdate> answer = OrvaneAPI::streamAssistant(
            QStringLiteral("q"), std::nullopt, std::nullopt, QStringLiteral("c1"), std::nullopt, false);
        const Drained drained = drain(answer);
        QCOMPARE(drained.items, updates);
        QCOMPARE(drained.end, end);
    }

    void agentEvents_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("end");
        // A comment line and a named keep-alive event, both of which the agent stream skips.
        const QByteArray keepAlive = ": keep-alive\n\nevent: keep-alive\ndata: {}\n\n";
        QTest::newRow("keep-alives skipped")
            << keepAlive + "event: message\ndata: " + agentEventJson(1, "stage_started") + "\n\n" + keepAlive
            << QStringList{"stage_started#1"} << "end";
        // The event name is not checked: any name other than keep-alive is decoded as an agent
        // event.
        QTest::newRow("any other name decoded alike")
            << "event: progress\ndata: " + agentEventJson(3, "stage_progress") + "\n\n"
            << QStringList{"stage_progress#3"} << "end";
        // Data that is not JSON ends the stream with a decoding error, and the valid event after
        // it is never delivered.
        QTest::newRow("data that is no JSON ends the stream before valid events")
            << "data: " + agentEventJson(1, "run_created") + "\n\ndata: {oops\n\ndata: " + agentEventJson(2, "done") +
                   "\n\n"
            << QStringList{"run_created#1"} << "decoding";
    }
    void agentEvents()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, events);
        QFETCH(QString, end);
        service->scriptStream("*", "/api/v1/agent-jobs/j1/events", Json::array({chunk(body)}));
        EventStream<AgentEvent> stream = OrvaneAPI::streamAgentEvents(QStringLiteral("j1"), false);
        const Drained drained = drain(stream);
        QCOMPARE(drained.end, end);
        QCOMPARE(drained.items, events);
    }

    void trustedDestinations_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("trusted");
        const QString storage = QStringLiteral("objects.orvane.test");
        QTest::newRow("https on the domain") << "https://objects.orvane.test/k" << storage << true;
        QTest::newRow("scheme and host in capitals") << "HTTPS://OBJECTS.ORVANE.TEST/k" << storage << true;
        QTest::newRow("two levels below") << "https://a.b.objects.orvane.test/k" << storage << true;
        // Only scheme and host decide; port, path and query make no difference.
        QTest::newRow("port, path and query not looked at")
            << "https://objects.orvane.test:8443/a/b?c=d" << storage << true;
        // The host must equal the domain or end with a dot followed by the domain.
        QTest::newRow("suffix without a dot") << "https://evilobjects.orvane.test/k" << storage << false;
        QTest::newRow("domain followed by more") << "https://objects.orvane.test.evil.com/k" << storage << false;
        // On a domain that is not loopback, only https is accepted.
        QTest::newRow("http on a real domain") << "http://objects.orvane.test/k" << storage << false;
        QTest::newRow("other scheme") << "ftp://objects.orvane.test/k" << storage << false;
        QTest::newRow("no scheme") << "//objects.orvane.test/k" << storage << false;
        QTest::newRow("no host") << "https:///k" << storage << false;
        // Plain http is accepted when the storage domain is a loopback host and the URL's host
        // equals it.
        QTest::newRow("http on a loopback storage domain") << "http://127.0.0.1:8765/_objects/k"
                                                           << "127.0.0.1" << true;
        QTest::newRow("http on localhost storage") << "http://localhost:8765/_objects/k"
                                                   << "localhost" << true;
        QTest::newRow("loopback storage, other host") << "http://localhost:8765/_objects/k"
                                                      << "127.0.0.1" << false;
    }
    void trustedDestinations()
    {
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QFETCH(bool, trusted);
        QCOMPARE(isTrustedUploadDestination(QUrl(url), domain), trusted);
    }

    // Presign, put and complete through the service and its object store.
    void uploadRoundTrip()
    {
        service->signIn();
        Endpoint presign{
            QStringLiteral("uploads/presign"),
            QStringLiteral("POST"),
            {},
            jq("{'purpose':'note_image','files':[{'file_name':'a.png','mime_type':'image/png','size_bytes':6}]}")};
        // Presigning returns one item whose upload descriptor says where and how to put the file.
        const PresignedUpload presigned = await(APIClient::shared().send<PresignedUpload>(presign));
        QCOMPARE(presigned.items.size(), std::size_t(1));
        const PresignedUpload::Item item = presigned.items[0];
        // The bytes are put with the descriptor exactly as the service returned it.
        QCOMPARE(endOfCall(OrvaneAPI::upload(QByteArray("pixels"), item.upload)), QStringLiteral("end"));

        std::vector<Json> objectPuts;
        // Keeps only the log entries whose path starts with /_objects/, which are requests to the
        // object store.
        for (const auto &entry : service->log()) {
            if (entry.value("path", std::string()).rfind("/_objects/", 0) == 0)
                objectPuts.push_back(entry);
        }
        QCOMPARE(objectPuts.size(), std::size_t(1));
        const Json &put = objectPuts[0];
        QCOMPARE(QString::fromStdString(put.value("method", std::string())), item.upload.method);
        // Every header in the descriptor is sent as given; the log keeps header names in lower
        // case.
        for (const auto &[name, value] : item.upload.headers)
            QCOMPARE(StudyService::header(put, name.toLower().toLatin1().constData()), value);
        // None of the headers that API requests carry reach the object store.
        QVERIFY(!StudyService::hasHeader(put, "authorization"));
        QVERIFY(!StudyService::hasHeader(put, "accept"));
        QVERIFY(!StudyService::hasHeader(put, "x-request-id"));
        QVERIFY(!StudyService::hasHeader(put, "prefer"));

        // Completing names the uploaded object by the id from the presign item.
        Endpoint complete{QStringLiteral("uploads/complete"),
                          QStringLiteral("POST"),
                          {},
                          QByteArray("{\"object_ids\":[\"") + item.id.toUtf8() + "\"]}"};
        const CompletedUploads completed = await(APIClient::shared().send<CompletedUploads>(complete));
        QCOMPARE(completed.items.size(), std::size_t(1));
    }

    void uploadAnswers_data()
    {
        QTest::addColumn<Json>("fault");
        QTest::addColumn<QString>("end");
        // Every failed object-store answer becomes a server error with code object_upload_failed,
        // whatever detail the store sent.
        QTest::newRow("403") << Json{{"status", 403}, {"body", {{"detail", "signature_does_not_match"}}}}
                             << "server(403,object_upload_failed)";
        // A 401 from the object store is reported like any other failure and does not refresh the
        // session.
        QTest::newRow("401 is no reason to refresh")
            << Json{{"status", 401}, {"raw_body", ""}} << "server(401,object_upload_failed)";
        // Any success status counts, even 204 without a body.
        QTest::newRow("204") << Json{{"status", 204}, {"raw_body", ""}} << "end";
        QTest::newRow("a redirect is not followed")
            << Json{{"status", 307}, {"headers", {{"Location", "/_objects/other"}}}, {"raw_body", ""}}
            << "server(307,object_upload_failed)";
    }
    void uploadAnswers()
    {
        QFETCH(Json, fault);
        QFETCH(QString, end);
        service->signIn();
        const QString access = storedAccess();
        // The fault applies to every path under /_objects/.
        fault["path"] = "/_objects/*";
        service->fault(fault);
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);
        UploadDescriptor descriptor{QStringLiteral("PUT"),
                                    QStringLiteral("http://127.0.0.1:%1/_objects/k1?signature=x").arg(service->port()),
                                    {{QStringLiteral("Content-Type"), QStringLiteral("image/jpeg")}}};
        QCOMPARE(endOfCall(OrvaneAPI::upload(QByteArray("bytes"), descriptor)), end);
        // The object store's answer never touches the session.
        QCOMPARE(storedAccess(), access);
        QCOMPARE(expired.count(), 0);
        QVERIFY(service->requestsTo(QStringLiteral("/auth/refresh")).empty());
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("end");
        // The space makes the URL invalid; the port is filled in before the check.
        QTest::newRow("not a URL") << "http://127.0.0.1:%1/_objects/a b"
                                   << "server(0,invalid_upload_url)";
        QTest::newRow("empty") << ""
                               << "server(0,invalid_upload_url)";
        // The URL is well formed, but its destination is refused as unsafe.
        QTest::newRow("untrusted host") << "http://localhost:%1/_objects/k"
                                        << "server(0,unsafe_upload_destination)";
        QTest::newRow("relative") << "_objects/k"
                                  << "server(0,unsafe_upload_destination)";
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, url);
        QFETCH(QString, end);
        // The service's port is filled in only when the URL has a placeholder for it.
        UploadDescriptor descriptor{QStringLiteral("PUT"), url.contains(u"%1") ? url.arg(service->port()) : url, {}};
        QCOMPARE(endOfCall(OrvaneAPI::upload(QByteArray("bytes"), descriptor)), end);
        // The service logged nothing, so each refusal happened before any request was sent; status
        // 0 marks an error that has no HTTP answer.
        QVERIFY(service->log().empty());
    }
};

ORVANE_TEST_GUILESS_MAIN(TestStreams)
#include "tst_streams.moc"
