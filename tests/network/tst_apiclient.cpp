#include "common/Await.h"
#include "common/NetworkMetaTypes.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "model/AccountRecords.h"
#include "model/ListEnvelope.h"
#include "network/APIClient.h"
#include "network/APIConfig.h"
#include "network/RequestScope.h"
#include "network/TokenStore.h"
#include "support/AppBus.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace {

// What a call ended with, for tables that state outcomes.
struct Outcome
{
    std::optional<APIError> error;
    bool cancelled = false;
    bool ok() const { return !error && !cancelled; }
};

template<class T> Outcome outcomeOf(QCoro::Task<T> task)
{
    Outcome outcome;
    try {
        await(std::move(task));
    } catch (const APIError &e) {
        outcome.error = e;
    } catch (const OperationCancelled &) {
        outcome.cancelled = true;
    }
    return outcome;
}

Endpoint me()
{
    return Endpoint{QStringLiteral("me")};
}

// Whether a request to a path ending in `pathEnd` is still open in the client. A call deletes
// its reply once it has read the answer, and by then it has already joined a refresh its 401 asked for.
bool requestOpen(QStringView pathEnd)
{
    for (QNetworkReply *reply : APIClient::shared().network().findChildren<QNetworkReply *>()) {
        if (reply->url().path().endsWith(pathEnd))
            return true;
    }
    return false;
}

// A keyring over memory that counts its reads, and whose writes throw once armed (a fault no
// keyring error covers).
class ProbeBackend final : public TokenBackend
{
public:
    int reads = 0;
    bool failWrites = false;

    QCoro::Task<std::optional<QByteArray>> read(QString account) override
    {
        ++reads;
        const std::optional<QByteArray> bytes = co_await m_memory->read(account);
        co_return bytes;
    }
    QCoro::Task<void> write(QString account, QByteArray value) override
    {
        if (failWrites)
            throw std::runtime_error("keyring write failed");
        co_await m_memory->write(account, value);
    }
    QCoro::Task<void> remove(QString account) override { co_await m_memory->remove(account); }
    bool isPersistent() const override { return true; }

private:
    std::shared_ptr<TokenBackend> m_memory = makeMemoryTokenBackend();
};

// A stand-in for a screen's store: it keeps one request scope as its last member and writes
// to itself after every await, so a resumption into a dead store shows up under ASan.
class ProbeStore : public QObject
{
public:
    int applied = 0;
    int failures = 0;
    int cancellations = 0;
    static inline int resumedAfterDeath = 0;
    RequestScope requests;

    static QCoro::Task<OrvaneUser> fetchMe(Endpoint endpoint) { return APIClient::shared().send<OrvaneUser>(endpoint); }

    QCoro::Task<void> load(const QString &kind = QStringLiteral("load"))
    {
        try {
            co_await requests.run(kind, &ProbeStore::fetchMe, me());
            ++applied;
        } catch (const OperationCancelled &) {
            ++cancellations;
        } catch (const std::exception &) {
            ++failures;
        }
    }
};

// A list screen's store as stores are written: it shows "loading", then the list or the failure
// text, and goes back to idle when the user cancels. Every state it shows lands in `log`, and it
// writes to itself as it does, so a resumption into a dead store shows up under ASan.
class ListStore
{
public:
    explicit ListStore(QStringList *log)
        : m_log(log)
    {}

    QCoro::Task<void> reload()
    {
        show(QStringLiteral("loading"));
        const QString kind = QStringLiteral("list");
        const Endpoint endpoint = me();
        try {
            co_await requests.run(kind, &ProbeStore::fetchMe, endpoint);
            show(QStringLiteral("loaded"));
        } catch (const OperationCancelled &) {
            show(QStringLiteral("idle"));
        } catch (const std::exception &error) {
            show(QStringLiteral("failed: ") + orvaneMessage(error));
        }
    }

    void cancelByUser() { requests.cancel(QStringLiteral("list")); }

    RequestScope requests;

private:
    void show(const QString &state)
    {
        m_shown = state;
        *m_log << state;
    }

    QStringList *m_log;
    QString m_shown;
};

// Notes in `log` when and how `task` ended.
QCoro::Task<void> noteEnd(QCoro::Task<void> task, QStringList *log)
{
    try {
        co_await task;
        *log << QStringLiteral("ended");
    } catch (const OwnerGone &) {
        *log << QStringLiteral("ended: owner gone");
    } catch (const Superseded &) {
        *log << QStringLiteral("ended: superseded");
    } catch (...) {
        *log << QStringLiteral("ended: other");
    }
}

} // namespace

class TestAPIClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<StudyService> service;
    std::shared_ptr<TokenBackend> tokens;

    QString storedAccess() { return await(TokenStore::accessToken()).value_or(QString()); }
    QString storedRefresh() { return await(TokenStore::refreshToken()).value_or(QString()); }

    // A call meets 401, refreshes once with `refresh` and succeeds.
    void nextCallRefreshesWith(const QString &refresh)
    {
        const auto refreshesBefore = service->requestsTo(QStringLiteral("/auth/refresh")).size();
        QVERIFY(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).ok());
        const auto refreshes = service->requestsTo(QStringLiteral("/auth/refresh"));
        QCOMPARE(refreshes.size(), refreshesBefore + 1);
        QCOMPARE(QString::fromStdString(
                     jsonFrom(refreshes.back().at("body").get<std::string>()).at("refresh_token").get<std::string>()),
                 refresh);
    }

private Q_SLOTS:
    void initTestCase()
    {
        service = std::make_unique<StudyService>();
        QVERIFY2(service->isRunning(), "the local study service did not start");
    }

    void init()
    {
        service->reset();
        tokens = makeMemoryTokenBackend();
        TokenStore::setBackend(tokens);
    }

    void cleanupTestCase() { service.reset(); }

    void urls_data()
    {
        QTest::addColumn<Endpoint>("endpoint");
        QTest::addColumn<QString>("suffix");
        Endpoint plain{QStringLiteral("courses")};
        QTest::newRow("no query, no ?") << plain << "/courses";
        Endpoint pdf{QStringLiteral("courses/") + Endpoint::segment(QStringLiteral("c1")) +
                     QStringLiteral("/notebook.pdf")};
        QTest::newRow("segments") << pdf << "/courses/c1/notebook.pdf";
        Endpoint hostile{QStringLiteral("posts/") + Endpoint::segment(QStringLiteral("../a/b?x#y 药"))};
        QTest::newRow("id stays one segment") << hostile << "/posts/..%2Fa%2Fb%3Fx%23y%20%E8%8D%AF";
        Endpoint raw{QStringLiteral("search/a?b#c")};
        QTest::newRow("? and # in a path stay in the path") << raw << "/search/a%3Fb%23c";
        Endpoint query{QStringLiteral("notifications"),
                       QStringLiteral("GET"),
                       {{QStringLiteral("unread_only"), QStringLiteral("false")}}};
        QTest::newRow("one query item") << query << "/notifications?unread_only=false";
        Endpoint several{QStringLiteral("community/feed"),
                         QStringLiteral("GET"),
                         {{QStringLiteral("mode"), QStringLiteral("following")},
                          {QStringLiteral("limit"), QStringLiteral("30")},
                          {QStringLiteral("q"), QStringLiteral("a&b=c 药")},
                          {QStringLiteral("flag"), std::nullopt}}};
        QTest::newRow("several items keep order")
            << several << "/community/feed?mode=following&limit=30&q=a%26b%3Dc%20%E8%8D%AF&flag";
    }
    void urls()
    {
        QFETCH(Endpoint, endpoint);
        QFETCH(QString, suffix);
        QCOMPARE(QString::fromLatin1(APIClient::url(endpoint).toEncoded()),
                 QString::fromLatin1(APIConfig::production().toEncoded()) + suffix);
    }

    void requestHeaders()
    {
        // No stored token: Accept and a request id, no Authorization, no Content-Type.
        QVERIFY(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).error == APIError::unauthorized());
        service->signIn();
        QVERIFY(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).ok());
        QVERIFY(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).ok());
        Endpoint withBody{QStringLiteral("auth/email/send-code"),
                          QStringLiteral("POST"),
                          {},
                          QByteArray("{\"email\":\"linzhixia@stu.fengda.edu.cn\"}"),
                          30,
                          true};
        QVERIFY(outcomeOf(APIClient::shared().send<SendCodeResponse>(withBody)).ok());
        // The send-code answer set a cookie; it is not sent back.
        QVERIFY(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).ok());

        const auto meCalls = service->requestsTo(QStringLiteral("/me"), "GET");
        QCOMPARE(meCalls.size(), std::size_t(4));
        const QRegularExpression uuid(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
        for (const auto &entry : meCalls) {
            QCOMPARE(StudyService::header(entry, "accept"), QStringLiteral("application/json"));
            QVERIFY(uuid.match(StudyService::header(entry, "x-request-id")).hasMatch());
            QVERIFY(!StudyService::hasHeader(entry, "content-type"));
            QVERIFY(!StudyService::hasHeader(entry, "cookie"));
        }
        QVERIFY(!StudyService::hasHeader(meCalls[0], "authorization"));
        QCOMPARE(StudyService::header(meCalls[1], "authorization"), QStringLiteral("Bearer ") + storedAccess());
        QVERIFY(StudyService::header(meCalls[1], "x-request-id") != StudyService::header(meCalls[2], "x-request-id"));

        // An auth route never carries the bearer, even with a token stored.
        const auto sendCode = service->requestsTo(QStringLiteral("/auth/email/send-code"));
        QCOMPARE(sendCode.size(), std::size_t(1));
        QVERIFY(!StudyService::hasHeader(sendCode[0], "authorization"));
        QCOMPARE(StudyService::header(sendCode[0], "content-type"), QStringLiteral("application/json"));
        QVERIFY(StudyService::hasHeader(sendCode[0], "x-request-id"));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<APIError>>("expected");
        const std::optional<APIError> ok;
        const QByteArray user = jq("{'id':'u1','name':'林知夏','initials':'林'}");
        QTest::newRow("200") << 200 << user << ok;
        QTest::newRow("299") << 299 << user << ok;
        QTest::newRow("300") << 300 << user << std::optional(APIError::server(300, std::nullopt));
        QTest::newRow("429 with seconds")
            << 429 << jq("{'detail':{'code':'verification_code_rate_limited','retry_after_seconds':30}}")
            << std::optional(APIError::rateLimited(30));
        QTest::newRow("429 text detail") << 429 << jq("{'detail':'verification_code_rate_limited'}")
                                         << std::optional(APIError::rateLimited(std::nullopt));
        QTest::newRow("500 html") << 500 << QByteArray("<html>oops</html>")
                                  << std::optional(APIError::server(500, std::nullopt));
        QTest::newRow("409 code") << 409 << jq("{'detail':'moodle_not_connected'}")
                                  << std::optional(APIError::server(409, QStringLiteral("moodle_not_connected")));
        QTest::newRow("409 numeric code")
            << 409 << jq("{'detail':{'code':7}}") << std::optional(APIError::server(409, std::nullopt));
        QTest::newRow("409 list detail") << 409 << jq("{'detail':['x']}")
                                         << std::optional(APIError::server(409, std::nullopt));
        QTest::newRow("missing required field")
            << 200 << jq("{'id':'u1','name':'林知夏'}") << std::optional(APIError::decoding(QString()));
        QTest::newRow("empty 204") << 204 << QByteArray() << std::optional(APIError::decoding(QString()));
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<APIError>, expected);
        service->signIn();
        Json fault = {{"method", "GET"}, {"path", "/api/v1/me"}, {"status", status}, {"raw_body", body.toStdString()}};
        service->fault(fault);
        const Outcome outcome = outcomeOf(APIClient::shared().send<OrvaneUser>(me()));
        QCOMPARE(outcome.cancelled, false);
        QCOMPARE(outcome.error.has_value(), expected.has_value());
        if (expected && expected->kind() == APIError::Kind::Decoding)
            QCOMPARE(outcome.error->kind(), APIError::Kind::Decoding);
        else if (expected)
            QCOMPARE(*outcome.error, *expected);
    }

    void emptyResponseAcceptsAnyBody()
    {
        service->signIn();
        service->fault({{"method", "POST"}, {"path", "/api/v1/auth/logout"}, {"status", 204}, {"raw_body", ""}});
        QVERIFY(
            outcomeOf(APIClient::shared().send(Endpoint{QStringLiteral("auth/logout"), QStringLiteral("POST")})).ok());
        service->fault(
            {{"method", "POST"}, {"path", "/api/v1/auth/logout"}, {"status", 200}, {"raw_body", "not json"}});
        QVERIFY(
            outcomeOf(APIClient::shared().send(Endpoint{QStringLiteral("auth/logout"), QStringLiteral("POST")})).ok());
        service->fault(
            {{"method", "GET"}, {"path", "/api/v1/notebook.pdf"}, {"status", 200}, {"raw_body", "%PDF-1.4 \x01"}});
        QCOMPARE(await(APIClient::shared().data(Endpoint{QStringLiteral("notebook.pdf")})),
                 QByteArray("%PDF-1.4 \x01"));
    }

    void transportFailures()
    {
        service->signIn();
        service->fault({{"method", "GET"}, {"path", "/api/v1/me"}, {"drop", true}});
        QCOMPARE(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).error, std::optional(APIError::offline()));

        // The answer is held until the client has given up, however late a busy machine runs the timer.
        service->hold("GET", "me", "late");
        Endpoint quick = me();
        quick.timeout = 0.3;
        QCOMPARE(outcomeOf(APIClient::shared().send<OrvaneUser>(quick)).error, std::optional(APIError::timedOut()));

        // Nothing listens on port 9 of the loopback interface.
        APIConfig::overrideBaseUrlForTesting(QUrl(QStringLiteral("http://127.0.0.1:9/api/v1")));
        const Outcome refused = outcomeOf(APIClient::shared().send<OrvaneUser>(me()));
        APIConfig::overrideBaseUrlForTesting(service->baseUrl());
        QCOMPARE(refused.error, std::optional(APIError::offline()));
    }

    void authRoute401NeverRefreshes()
    {
        service->signIn();
        service->fault({{"method", "POST"},
                        {"path", "/api/v1/auth/email/verify-code"},
                        {"status", 401},
                        {"body", {{"detail", "session_expired"}}}});
        Endpoint verify{
            QStringLiteral("auth/email/verify-code"), QStringLiteral("POST"), {}, QByteArray("{}"), 30, true};
        QCOMPARE(outcomeOf(APIClient::shared().send<AuthTokens>(verify)).error,
                 std::optional(APIError::unauthorized()));
        QVERIFY(service->requestsTo(QStringLiteral("/auth/refresh")).empty());
        QVERIFY(!storedAccess().isEmpty());
    }

    void concurrent401sShareOneRefresh()
    {
        service->signIn();
        const QString oldAccess = storedAccess();
        const QString oldRefresh = storedRefresh();
        service->expireAccessTokens();
        // The refresh is held until both 401s have reached the client, so the second arrives while it runs.
        service->hold("POST", "auth/refresh", "refresh");
        auto first = APIClient::shared().send<OrvaneUser>(me());
        auto second = APIClient::shared().send<OrvaneUser>(me());
        QTRY_COMPARE(service->heldCount("refresh"), 1);
        QTRY_VERIFY(service->requestsTo(QStringLiteral("/me")).size() == 2 && !requestOpen(u"/me"));
        service->release("refresh");
        QVERIFY(outcomeOf(std::move(first)).ok());
        QVERIFY(outcomeOf(std::move(second)).ok());

        const auto refreshes = service->requestsTo(QStringLiteral("/auth/refresh"));
        QCOMPARE(refreshes.size(), std::size_t(1));
        // The refresh request: Content-Type alone, and exactly two members.
        QCOMPARE(StudyService::header(refreshes[0], "content-type"), QStringLiteral("application/json"));
        QVERIFY(!StudyService::hasHeader(refreshes[0], "authorization"));
        QVERIFY(!StudyService::hasHeader(refreshes[0], "accept"));
        QVERIFY(!StudyService::hasHeader(refreshes[0], "x-request-id"));
        const Json body = jsonFrom(refreshes[0].at("body").get<std::string>());
        QCOMPARE(body.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(body.at("refresh_token").get<std::string>()), oldRefresh);
        QCOMPARE(body.at("client_type").get<std::string>(), std::string("macos"));

        // Both calls were repeated once, with the new token and new request ids.
        const auto calls = service->requestsTo(QStringLiteral("/me"), "GET");
        QCOMPARE(calls.size(), std::size_t(4));
        const QString newAccess = storedAccess();
        QVERIFY(newAccess != oldAccess && storedRefresh() != oldRefresh);
        QCOMPARE(StudyService::header(calls[2], "authorization"), QStringLiteral("Bearer ") + newAccess);
        QCOMPARE(StudyService::header(calls[3], "authorization"), QStringLiteral("Bearer ") + newAccess);
        // The refresh answer set a cookie; the repeated calls do not carry it.
        QVERIFY(!StudyService::hasHeader(calls[2], "cookie"));
        QVERIFY(!StudyService::hasHeader(calls[3], "cookie"));

        // A 401 after that refresh has ended starts a new one.
        service->expireAccessTokens();
        QVERIFY(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).ok());
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/refresh")).size(), std::size_t(2));
    }

    void failedRefreshExpiresTheSession_data()
    {
        QTest::addColumn<Json>("refreshFault");
        QTest::addColumn<bool>("storeRefreshToken");
        QTest::addColumn<bool>("tokenWriteThrows");
        QTest::addColumn<int>("refreshRequests");
        // Each refresh is held until all three calls wait for it.
        const Json heldRefresh = {{"method", "POST"}, {"path", "/api/v1/auth/refresh"}, {"hold", "refresh"}};
        Json refused = heldRefresh;
        refused["status"] = 401;
        QTest::newRow("refresh answered 401") << refused << true << false << 1;
        Json withoutRefreshToken = heldRefresh;
        withoutRefreshToken.update({{"status", 200}, {"body", {{"access_token", "a"}}}});
        QTest::newRow("refresh without refresh_token") << withoutRefreshToken << true << false << 1;
        QTest::newRow("no refresh token stored") << Json() << false << false << 0;
        // The refresh coroutine itself throws (QCoro drops what an unawaited coroutine throws).
        QTest::newRow("storing the new tokens throws") << heldRefresh << true << true << 1;
    }
    void failedRefreshExpiresTheSession()
    {
        QFETCH(Json, refreshFault);
        QFETCH(bool, storeRefreshToken);
        QFETCH(bool, tokenWriteThrows);
        QFETCH(int, refreshRequests);
        auto backend = std::make_shared<ProbeBackend>();
        TokenStore::setBackend(backend);
        service->signIn();
        if (!storeRefreshToken)
            await(TokenStore::write(TokenStore::refreshAccount, std::nullopt));
        service->expireAccessTokens();
        if (!refreshFault.is_null())
            service->fault(refreshFault);
        backend->failWrites = tokenWriteThrows;
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);
        std::vector<QCoro::Task<OrvaneUser>> calls;
        for (int i = 0; i < 3; ++i)
            calls.push_back(APIClient::shared().send<OrvaneUser>(me()));
        if (!refreshFault.is_null()) {
            QTRY_COMPARE(service->heldCount("refresh"), 1);
            QTRY_VERIFY(service->requestsTo(QStringLiteral("/me")).size() == 3 && !requestOpen(u"/me"));
            service->release("refresh");
        }
        for (auto &call : calls)
            QCOMPARE(outcomeOf(std::move(call)).error, std::optional(APIError::unauthorized()));
        QCOMPARE(expired.count(), 1); // one sign-in ended, once
        QCOMPARE(int(service->requestsTo(QStringLiteral("/auth/refresh")).size()), refreshRequests);
        QVERIFY(!await(TokenStore::hasStoredTokens()));

        // Every waiter was released, and a later 401 starts a refresh of its own.
        backend->failWrites = false;
        service->signIn();
        service->expireAccessTokens();
        QVERIFY(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).ok());
        QCOMPARE(int(service->requestsTo(QStringLiteral("/auth/refresh")).size()), refreshRequests + 1);
    }

    // A refresh that got no answer (its connection dropped, Qt's own resend too; or nothing more
    // came within its timeout) ends the waiting calls as offline or timed out and keeps both
    // tokens: the service never refused them. Every refresh meets the fault until it is cleared,
    // so a 401 that comes after the first refresh gave up meets it too, however slow the machine.
    void unansweredRefreshKeepsTheTokens_data()
    {
        QTest::addColumn<Json>("refreshFault");
        QTest::addColumn<APIError>("expected");
        const Json refresh = {{"method", "POST"}, {"path", "/api/v1/auth/refresh"}, {"times", 0}};
        // A pair the service would send, had the answer come: it must never be stored.
        const Json late = {{"access_token", "late_access"}, {"refresh_token", "late_refresh"}};
        Json dropped = refresh;
        dropped["drop"] = true;
        QTest::newRow("connection dropped") << dropped << APIError::offline();
        Json stalled = refresh;
        stalled.update({{"status", 200}, {"body", late}, {"cut_at", 6}, {"stall", true}});
        QTest::newRow("stalled after its head") << stalled << APIError::timedOut();
        Json held = refresh;
        held.update({{"status", 200}, {"body", late}, {"hold", "refresh"}});
        QTest::newRow("held past its timeout") << held << APIError::timedOut();
    }
    void unansweredRefreshKeepsTheTokens()
    {
        QFETCH(Json, refreshFault);
        QFETCH(APIError, expected);
        service->signIn();
        const QString access = storedAccess();
        const QString refresh = storedRefresh();
        service->expireAccessTokens();
        service->fault(refreshFault);
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);
        {
            // Nothing comes, so the refresh gives up at its timeout however long that is; a short
            // one spares the test a minute. The next refresh, which is answered, has the full one.
            APIClient::shared().setRefreshTimeout(std::chrono::milliseconds(300));
            const auto restore = qScopeGuard([] { APIClient::shared().setRefreshTimeout(APIClient::refreshTimeout); });
            std::vector<QCoro::Task<OrvaneUser>> calls;
            for (int i = 0; i < 3; ++i)
                calls.push_back(APIClient::shared().send<OrvaneUser>(me()));
            for (auto &call : calls)
                QCOMPARE(outcomeOf(std::move(call)).error, std::optional(expected));
        }
        QCOMPARE(expired.count(), 0);
        QCOMPARE(storedAccess(), access);
        QCOMPARE(storedRefresh(), refresh);

        // The next call's 401 refreshes again, with the same refresh token; the late pair never lands.
        service->clearFaults();
        nextCallRefreshesWith(refresh);
        QCOMPARE(expired.count(), 0);
        QVERIFY(storedAccess() != access);
        QVERIFY(storedAccess() != QStringLiteral("late_access"));
    }

    // Only a refusal ends the sign-in. An overloaded or restarting service (429, 5xx) has not
    // looked at the refresh token: both tokens stay, the waiting calls end with the error an
    // ordinary call gets for that answer, and the next call's 401 refreshes again.
    void refreshAnswerEndsOrKeepsTheSignIn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("body");
        QTest::addColumn<std::optional<APIError>>("kept"); // the calls' error when the tokens stay
        const std::optional<APIError> expires;
        const Json refused = {{"detail", "invalid_refresh_token"}};
        QTest::newRow("400 expires") << 400 << refused << expires;
        QTest::newRow("401 expires") << 401 << refused << expires;
        QTest::newRow("403 expires") << 403 << refused << expires;
        QTest::newRow("422 expires") << 422 << Json({{"detail", "invalid_request"}}) << expires;
        QTest::newRow("200 without refresh_token expires") << 200 << Json({{"access_token", "a"}}) << expires;
        QTest::newRow("429 keeps") << 429
                                   << Json(
                                          {{"detail", {{"code", "refresh_rate_limited"}, {"retry_after_seconds", 30}}}})
                                   << std::optional(APIError::rateLimited(30));
        const Json busy = {{"detail", "service_unavailable"}};
        for (const int status : {500, 502, 503, 504})
            QTest::addRow("%d keeps", status)
                << status << busy << std::optional(APIError::server(status, QStringLiteral("service_unavailable")));
    }
    void refreshAnswerEndsOrKeepsTheSignIn()
    {
        QFETCH(int, status);
        QFETCH(Json, body);
        QFETCH(std::optional<APIError>, kept);
        service->signIn();
        const QString access = storedAccess();
        const QString refresh = storedRefresh();
        service->expireAccessTokens();
        // Every refresh meets the answer until it is cleared, however the calls' 401s interleave.
        service->fault({{"method", "POST"},
                        {"path", "/api/v1/auth/refresh"},
                        {"status", status},
                        {"body", body},
                        {"times", StudyService::untilCleared}});
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);
        std::vector<QCoro::Task<OrvaneUser>> calls;
        for (int i = 0; i < 3; ++i)
            calls.push_back(APIClient::shared().send<OrvaneUser>(me()));
        for (auto &call : calls)
            QCOMPARE(outcomeOf(std::move(call)).error, std::optional(kept.value_or(APIError::unauthorized())));
        if (!kept) {
            QCOMPARE(expired.count(), 1);
            QVERIFY(!await(TokenStore::hasStoredTokens()));
            return;
        }
        QCOMPARE(expired.count(), 0);
        QCOMPARE(storedAccess(), access);
        QCOMPARE(storedRefresh(), refresh);

        // The service is back: the next call's 401 refreshes with the kept refresh token.
        service->clearFaults();
        nextCallRefreshesWith(refresh);
        QVERIFY(storedAccess() != access);
        QCOMPARE(expired.count(), 0);
    }

    // An answer whose head came but whose body did not come whole is the transfer's failure.
    void answerCutAfterItsHead_data()
    {
        QTest::addColumn<Endpoint>("endpoint");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<std::optional<APIError>>("expected");
        Endpoint pdf{QStringLiteral("courses/c_pharmacology/notebook.pdf")};
        QTest::newRow("data(notebook.pdf) cut") << pdf << false << false << std::optional(APIError::offline());
        Endpoint quickPdf = pdf;
        quickPdf.timeout = 0.5;
        QTest::newRow("data(notebook.pdf) stalled past its timeout")
            << quickPdf << true << false << std::optional(APIError::timedOut());
        QTest::newRow("me cut") << me() << false << true << std::optional(APIError::offline());
    }
    void answerCutAfterItsHead()
    {
        QFETCH(Endpoint, endpoint);
        QFETCH(bool, stall);
        QFETCH(bool, decoded);
        QFETCH(std::optional<APIError>, expected);
        service->signIn();
        service->cut("GET", endpoint.path.toStdString(), 6, stall);
        const Outcome outcome = decoded ? outcomeOf(APIClient::shared().send<OrvaneUser>(endpoint))
                                        : outcomeOf(APIClient::shared().data(endpoint));
        QCOMPARE(outcome.cancelled, false);
        QCOMPARE(outcome.error, expected);
    }

    void cancelAfterTheHead()
    {
        service->signIn();
        service->cut("GET", "me", 6, true);
        CancelToken token = CancelToken::create();
        auto call = token.start([] { return APIClient::shared().send<OrvaneUser>(me()); });
        // The head has come (the stalled body has not).
        const auto headArrived = [] {
            for (QNetworkReply *reply : APIClient::shared().network().findChildren<QNetworkReply *>()) {
                if (reply->url().path().endsWith(u"/me") &&
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(headArrived());
        token.cancel();
        const Outcome outcome = outcomeOf(std::move(call));
        QVERIFY(!outcome.error);
        QVERIFY(outcome.cancelled);
    }

    // A redirect to another origin (here another port of this machine) is not followed: the
    // bearer token and the refresh token never reach a second listener.
    void redirectsStayWithTheService_data()
    {
        QTest::addColumn<QString>("redirected");
        QTest::addColumn<std::optional<APIError>>("expected");
        QTest::newRow("an ordinary call") << "me" << std::optional(APIError::server(302, std::nullopt));
        QTest::newRow("auth/refresh") << "auth/refresh" << std::optional(APIError::unauthorized());
    }
    void redirectsStayWithTheService()
    {
        QFETCH(QString, redirected);
        QFETCH(std::optional<APIError>, expected);
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress::LocalHost));
        service->signIn();
        if (redirected == u"auth/refresh")
            service->expireAccessTokens();
        const std::string target =
            QStringLiteral("http://127.0.0.1:%1/api/v1/%2").arg(elsewhere.serverPort()).arg(redirected).toStdString();
        service->fault({{"method", redirected == u"me" ? "GET" : "POST"},
                        {"path", "/api/v1/" + redirected.toStdString()},
                        {"status", 302},
                        {"headers", {{"Location", target}}},
                        {"raw_body", ""}});
        QCOMPARE(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).error, expected);
        // Whatever had connected would be waiting to be accepted by now.
        QVERIFY(!elsewhere.waitForNewConnection(0));
        QVERIFY(!elsewhere.hasPendingConnections());
    }

    void tokensAreReadOncePerRun()
    {
        auto backend = std::make_shared<ProbeBackend>();
        TokenStore::setBackend(backend);
        service->signIn();
        TokenStore::setBackend(backend); // the next run, over what the keyring holds
        backend->reads = 0;
        for (int i = 0; i < 4; ++i)
            QVERIFY(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).ok());
        service->expireAccessTokens();
        QVERIFY(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).ok()); // through a refresh
        QCOMPARE(backend->reads, 2);                                         // the access and the refresh token, once
    }

    void repeated401KeepsTheNewTokens()
    {
        service->signIn();
        service->expireAccessTokens();
        service->fault({{"method", "GET"},
                        {"path", "/api/v1/me"},
                        {"status", 401},
                        {"times", 2},
                        {"body", {{"detail", "session_expired"}}}});
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);
        QCOMPARE(outcomeOf(APIClient::shared().send<OrvaneUser>(me())).error, std::optional(APIError::unauthorized()));
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/refresh")).size(), std::size_t(1));
        QCOMPARE(expired.count(), 0);
        QVERIFY(await(TokenStore::hasStoredTokens()));
    }

    // The owner of a request goes away while the request is in flight, and while it waits for a
    // token refresh: nothing may resume into it (ASan reports any touch of the freed store).
    void destroyingTheOwnerAbortsItsRequests_data()
    {
        QTest::addColumn<bool>("duringRefresh");
        QTest::newRow("mid-request") << false;
        QTest::newRow("mid-refresh") << true;
    }
    void destroyingTheOwnerAbortsItsRequests()
    {
        QFETCH(bool, duringRefresh);
        service->signIn();
        // The store goes while the service holds its request (or the refresh), before the answer.
        if (duringRefresh) {
            service->expireAccessTokens();
            service->hold("POST", "auth/refresh", "held");
        } else {
            service->hold("GET", "me", "held");
        }
        const std::optional<QString> oldAccess = await(TokenStore::accessToken());
        auto *store = new ProbeStore;
        auto task = store->load();
        QTRY_COMPARE(service->heldCount("held"), 1);
        delete store;
        // A call waiting for the refresh ends when the refresh does.
        service->release("held");
        bool ownerGone = false;
        try {
            await(std::move(task));
        } catch (const OwnerGone &) {
            ownerGone = true;
        }
        QVERIFY(ownerGone);
        if (duringRefresh) {
            // The refresh ran to its end regardless and its tokens were kept.
            QTRY_VERIFY_WITH_TIMEOUT(await(TokenStore::accessToken()) != oldAccess, 20000);
            QCOMPARE(service->requestsTo(QStringLiteral("/auth/refresh")).size(), std::size_t(1));
            QVERIFY(await(TokenStore::hasStoredTokens()));
            QTest::qWait(100);
            QCOMPARE(service->requestsTo(QStringLiteral("/me")).size(), std::size_t(1)); // not repeated
        }
    }

    // How a store's load can end, and what the store shows for each. "|" marks the return of
    // the step that ended the load: a superseded or cancelled load is resumed after it, from the
    // event loop, so a new load never sees the last one's handling in the middle of its start;
    // a store's going ends its load at once, without a word from the store.
    void whatTheStoreShows_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("superseded by the next load")
            << "supersede" << QStringList{"loading", "loading", "|", "ended: superseded", "loaded"};
        QTest::newRow("owner gone") << "destroy" << QStringList{"loading", "ended: owner gone", "|"};
        QTest::newRow("failed") << "fail"
                                << QStringList{"loading", "|",
                                               "failed: " + orvaneMessage(APIError::server(500, std::nullopt)),
                                               "ended"};
        QTest::newRow("cancelled by the user") << "cancel" << QStringList{"loading", "|", "idle", "ended"};
    }
    void whatTheStoreShows()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, shown);
        service->signIn();
        if (how == u"fail")
            service->fault({{"method", "GET"}, {"path", "/api/v1/me"}, {"status", 500}, {"raw_body", ""}});
        else
            service->hold("GET", "me", "first"); // the next load's request passes
        QStringList log;
        auto store = std::make_unique<ListStore>(&log);
        auto first = noteEnd(store->reload(), &log);
        // Act while the service holds the first request.
        if (how != u"fail")
            QTRY_COMPARE_WITH_TIMEOUT(service->heldCount("first"), 1, 10000);
        std::optional<QCoro::Task<void>> second;
        if (how == u"supersede")
            second.emplace(store->reload());
        else if (how == u"destroy")
            store.reset();
        else if (how == u"cancel")
            store->cancelByUser();
        log << QStringLiteral("|");
        await(std::move(first));
        if (second)
            await(std::move(*second));
        QCOMPARE(log.join(QStringLiteral(" / ")), shown.join(QStringLiteral(" / ")));
    }

    void nextLoadOfTheSameKindSupersedesTheLast()
    {
        service->signIn();
        service->hold("GET", "me", "first"); // the later loads' requests pass
        ProbeStore store;
        auto first = store.load();
        QTRY_COMPARE(service->heldCount("first"), 1);
        auto second = store.load();
        auto other = store.load(QStringLiteral("other"));
        bool superseded = false;
        try {
            await(std::move(first));
        } catch (const Superseded &) {
            superseded = true;
        }
        QVERIFY(superseded);
        await(std::move(second));
        await(std::move(other));
        QCOMPARE(store.cancellations, 0);
        QCOMPARE(store.applied, 2);
        QCOMPARE(store.failures, 0);
        QVERIFY(!store.requests.isRunning(QStringLiteral("load")));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestAPIClient)
#include "tst_apiclient.moc"
