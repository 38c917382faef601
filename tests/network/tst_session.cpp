#include "common/Await.h"
#include "common/HeldTokenBackend.h"
#include "common/NetworkMetaTypes.h"
#include "common/NoticeLog.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "network/APIClient.h"
#include "network/APIConfig.h"
#include "network/PushRegistrationCoordinator.h"
#include "network/Session.h"
#include "network/TokenStore.h"
#include "support/AppBus.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <stdexcept>

namespace {

const QString expiredText = QStringLiteral("登录状态已过期，请重新登录。");
const QString newStudent = QStringLiteral("xinsheng@stu.fengda.edu.cn"); // not onboarded yet
const QString notClearedText =
    QStringLiteral("钥匙串暂时不可用，退出登录时未能清除保存的登录信息。下次启动时会再清除一次。");
// Whether a call to a path ending in `pathEnd` still waits for its answer: a call lets go of its
// reply once it has read the answer (or was cancelled).
bool replyStillOpen(QStringView pathEnd)
{
    for (QNetworkReply *reply : APIClient::shared().network().findChildren<QNetworkReply *>()) {
        if (reply->url().path().endsWith(pathEnd))
            return true;
    }
    return false;
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<StudyService> service;

    static bool hasTokens() { return await(TokenStore::hasStoredTokens()); }

    void storeTokens(const QString &email, bool accessToo = true)
    {
        const Json pair = service->issueTokens(email);
        AuthTokens tokens;
        tokens.accessToken = QString::fromStdString(pair.at("access_token").get<std::string>());
        tokens.refreshToken = QString::fromStdString(pair.at("refresh_token").get<std::string>());
        await(TokenStore::save(tokens));
        if (!accessToo)
            await(TokenStore::write(TokenStore::accessAccount, std::nullopt));
    }

    static AuthTokens signInAnswer(const Json &pair) { return decodeJson<AuthTokens>(pair); }

    // A keyring kept across runs (the items live in `items`) whose deletes can be refused.
    class RefusingKeyring final : public TokenBackend
    {
    public:
        explicit RefusingKeyring(std::shared_ptr<std::map<QString, QByteArray>> items)
            : m_items(std::move(items))
        {}
        bool refuseDeletes = false;

        QCoro::Task<std::optional<QByteArray>> read(QString account) override
        {
            const auto it = m_items->find(account);
            std::optional<QByteArray> value;
            if (it != m_items->end())
                value = it->second;
            co_return value;
        }
        QCoro::Task<void> write(QString account, QByteArray value) override
        {
            (*m_items)[account] = value;
            co_return;
        }
        QCoro::Task<void> remove(QString account) override
        {
            if (refuseDeletes)
                throw std::runtime_error("the keyring is locked");
            m_items->erase(account);
            co_return;
        }
        bool isPersistent() const override { return true; }

    private:
        std::shared_ptr<std::map<QString, QByteArray>> m_items;
    };

private Q_SLOTS:
    void initTestCase()
    {
        // A settings scope of the tests' own (XDG_CONFIG_HOME points into the build folder).
        QCoreApplication::setOrganizationName(QStringLiteral("orvane-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_session"));
        QSettings().clear();
        service = std::make_unique<StudyService>();
        QVERIFY(service->isRunning());
    }

    void init()
    {
        service->reset();
        TokenStore::setBackend(makeMemoryTokenBackend());
        PushRegistrationCoordinator::shared().setDeviceToken(std::nullopt);
    }

    void cleanupTestCase() { service.reset(); }

    void bootstrap_data()
    {
        QTest::addColumn<QString>("tokens"); // "none", "both" or "refresh only"
        QTest::addColumn<QString>("email");
        QTest::addColumn<Json>("fault");
        QTest::addColumn<Session::Phase>("phase");
        QTest::addColumn<bool>("tokensKept");
        QTest::addColumn<QString>("toast");
        const QString student = QStringLiteral("linzhixia@stu.fengda.edu.cn");
        QTest::newRow("no tokens") << "none" << student << Json() << Session::Phase::signedOut() << false << QString();
        QTest::newRow("refresh only, onboarded")
            << "refresh only" << student << Json() << Session::Phase::ready() << true << QString();
        QTest::newRow("refresh only, not onboarded")
            << "refresh only" << newStudent << Json() << Session::Phase::onboarding() << true << QString();
        QTest::newRow("me 500") << "both" << student
                                << Json({{"method", "GET"}, {"path", "/api/v1/me"}, {"status", 500}})
                                << Session::Phase::unavailable(QStringLiteral("服务端返回了错误（500）。")) << true
                                << QString();
        QTest::newRow("refresh rejected")
            << "refresh only" << student
            << Json({{"method", "POST"}, {"path", "/api/v1/auth/refresh"}, {"status", 401}})
            << Session::Phase::signedOut() << false << expiredText;
        // Restarting: the service has not refused the refresh token, so start-up can be retried.
        QTest::newRow("refresh answered 503")
            << "refresh only" << student
            << Json({{"method", "POST"}, {"path", "/api/v1/auth/refresh"}, {"status", 503}})
            << Session::Phase::unavailable(QStringLiteral("服务端返回了错误（503）。")) << true << QString();
    }
    void bootstrap()
    {
        QFETCH(QString, tokens);
        QFETCH(QString, email);
        QFETCH(Json, fault);
        QFETCH(Session::Phase, phase);
        QFETCH(bool, tokensKept);
        QFETCH(QString, toast);
        if (tokens != QStringLiteral("none"))
            storeTokens(email, tokens == QStringLiteral("both"));
        if (!fault.is_null())
            service->fault(fault);

        Session session;
        NoticeLog toasts(session);
        await(session.bootstrap());
        QTest::qWait(20); // the expiry signal is delivered queued
        QCOMPARE(session.phase(), phase);
        QCOMPARE(hasTokens(), tokensKept);
        QCOMPARE(toasts.last().value_or(QString()), toast);
        if (tokens == QStringLiteral("none"))
            QVERIFY(service->log().empty());
        if (phase == Session::Phase::ready() || phase == Session::Phase::onboarding())
            QCOMPARE(session.user()->email, std::optional<QString>(email));
    }

    void completeSignIn()
    {
        Session session;
        AuthTokens withUser = signInAnswer(service->issueTokens());
        await(session.completeSignIn(withUser));
        QCOMPARE(session.phase(), Session::Phase::ready());
        QCOMPARE(await(TokenStore::accessToken()), std::optional(withUser.accessToken));
        QCOMPARE(await(TokenStore::refreshToken()), std::optional(withUser.refreshToken));

        AuthTokens withoutUser = signInAnswer(service->issueTokens(newStudent));
        withoutUser.user.reset();
        await(session.completeSignIn(withoutUser));
        QCOMPARE(session.phase(), Session::Phase::onboarding());
        QVERIFY(!session.user());
        QVERIFY(service->log().empty()); // the user comes from the sign-in answer
    }

    void finishOnboarding()
    {
        Session session;
        NoticeLog toasts(session);
        await(session.completeSignIn(signInAnswer(service->issueTokens(newStudent))));
        QCOMPARE(session.phase(), Session::Phase::onboarding());

        // Offline: the toast, and onboarding stays.
        service->fault({{"method", "PATCH"}, {"path", "/api/v1/me"}, {"drop", true}});
        await(session.finishOnboarding(QStringLiteral("药学"), QStringLiteral("大一")));
        QCOMPARE(session.phase(), Session::Phase::onboarding());
        QCOMPARE(toasts.last(), std::optional(QStringLiteral("网络似乎断开了，检查连接后再试。")));

        // Ready even when the answer still says onboarding is not completed.
        service->fault(
            {{"method", "PATCH"},
             {"path", "/api/v1/me"},
             {"status", 200},
             {"body", {{"id", "u9"}, {"name", "新生"}, {"initials", "新"}, {"onboarding_completed", false}}}});
        await(session.finishOnboarding(QStringLiteral("药学"), QStringLiteral("大一")));
        QCOMPARE(session.phase(), Session::Phase::ready());
        QCOMPARE(session.user()->id, QStringLiteral("u9"));

        const auto patches = service->requestsTo(QStringLiteral("/me"), "PATCH");
        QVERIFY(!patches.empty());
        const Json body = jsonFrom(patches.back().at("body").get<std::string>());
        const Json expected = {{"program", "药学"}, {"year_label", "大一"}, {"onboarding_completed", true}};
        QVERIFY2(body == expected, jsonText(body).c_str());
    }

    void signOutUnregistersThenLogsOut()
    {
        Session session;
        NoticeLog toasts(session);
        await(session.completeSignIn(signInAnswer(service->issueTokens())));
        QSignalSpy changed(&session, &Session::phaseChanged);
        session.signOut();
        QCOMPARE(session.phase(), Session::Phase::ready()); // until both requests have ended
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        QVERIFY(!hasTokens());
        QVERIFY(!session.user());
        QVERIFY(toasts.texts().empty());

        const Json entries = service->log();
        QCOMPARE(entries.size(), std::size_t(2));
        const QRegularExpression installation(
            QStringLiteral("^/api/v1/push/devices/[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"));
        QCOMPARE(entries[0].at("method").get<std::string>(), std::string("DELETE"));
        QVERIFY(installation.match(QString::fromStdString(entries[0].at("path").get<std::string>())).hasMatch());
        QCOMPARE(entries[1].at("path").get<std::string>(), std::string("/api/v1/auth/logout"));
    }

    // The access token lapses during the sign-out, before its unregistering or before its
    // logout: that call refreshes and is repeated once with the new token, so the device is no
    // longer registered for the account that left, and the sign-out is no expiry.
    void signOutRefreshesForItsOwnCalls_data()
    {
        QTest::addColumn<QString>("lapsesBefore"); // "DELETE" (the unregistering) or "POST" (the logout)
        QTest::newRow("the unregistering") << "DELETE";
        QTest::newRow("the logout") << "POST";
    }
    void signOutRefreshesForItsOwnCalls()
    {
        QFETCH(QString, lapsesBefore);
        Session session;
        NoticeLog toasts(session);
        await(session.completeSignIn(signInAnswer(service->issueTokens())));
        const QString signedInAccess = await(TokenStore::accessToken()).value_or(QString());
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);
        const bool beforeTheLogout = lapsesBefore == u"POST";
        if (beforeTheLogout)
            service->holdAnswer("DELETE", "push/devices/*", "unregister");
        else
            service->expireAccessTokens();
        session.signOut();
        if (beforeTheLogout) {
            QTRY_COMPARE(service->heldCount("unregister"), 1);
            service->expireAccessTokens();
            service->release("unregister");
        }
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        QCoreApplication::sendPostedEvents(); // an expiry is delivered queued
        QVERIFY(!hasTokens());
        QCOMPARE(expired.count(), 0);
        QVERIFY(toasts.texts().empty());

        QStringList bearers; // of the lapsed call, in order
        int otherCalls = 0;
        for (const Json &entry : service->log()) {
            const QString method = QString::fromStdString(entry.at("method").get<std::string>());
            const QString path = QString::fromStdString(entry.at("path").get<std::string>());
            if (path.endsWith(u"/auth/refresh"))
                continue;
            if (method == lapsesBefore)
                bearers << StudyService::header(entry, "authorization");
            else
                ++otherCalls;
        }
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/refresh")).size(), std::size_t(1));
        QCOMPARE(otherCalls, 1);
        QCOMPARE(bearers.size(), 2);
        QCOMPARE(bearers[0], QStringLiteral("Bearer ") + signedInAccess);
        QVERIFY(bearers[1].startsWith(u"Bearer ") && bearers[1] != bearers[0]);
    }

    // The service restarts as the access token lapses: its first two refreshes are answered 503.
    // The student stays signed in and is told nothing of an expiry, and the next call goes through.
    void overloadedRefreshKeepsTheStudentSignedIn()
    {
        Session session;
        NoticeLog toasts(session);
        await(session.completeSignIn(signInAnswer(service->issueTokens())));
        QCOMPARE(session.phase(), Session::Phase::ready());
        const QString refresh = await(TokenStore::refreshToken()).value_or(QString());
        service->expireAccessTokens();
        service->fail("POST", "auth/refresh", 503, {.times = 2});
        for (int i = 0; i < 2; ++i) {
            std::optional<APIError> failure;
            try {
                await(APIClient::shared().send<OrvaneUser>(Endpoint{QStringLiteral("me")}));
            } catch (const APIError &error) {
                failure = error;
            }
            QCOMPARE(failure, std::optional(APIError::server(503, QStringLiteral("test_failure"))));
        }
        QCoreApplication::sendPostedEvents(); // an expiry is delivered queued
        QCOMPARE(session.phase(), Session::Phase::ready());
        QCOMPARE(await(TokenStore::refreshToken()), std::optional(refresh));
        QVERIFY(toasts.texts().empty());

        const OrvaneUser user = await(APIClient::shared().send<OrvaneUser>(Endpoint{QStringLiteral("me")}));
        QCOMPARE(user.email, session.user()->email);
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/refresh")).size(), std::size_t(3));
        QCOMPARE(session.phase(), Session::Phase::ready());
    }

    // The access token has lapsed and the service is too busy to refresh it (429, 5xx) while the
    // student signs out: the calls that waited for that refresh end as cancelled, as every other
    // call of the leaving account does, so no screen shows their failure before the sign-in
    // screen. The session says nothing either and ends signed out.
    void signOutWhileTheRefreshIsBusy_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("429") << 429;
        QTest::newRow("503") << 503;
    }
    void signOutWhileTheRefreshIsBusy()
    {
        QFETCH(int, status);
        Session session;
        NoticeLog toasts(session);
        await(session.completeSignIn(signInAnswer(service->issueTokens())));
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);
        service->expireAccessTokens();
        // Every refresh is answered so; the first waits until the sign-out has begun.
        service->fail("POST", "auth/refresh", status, {.times = StudyService::untilCleared, .hold = "refresh"});
        const Endpoint me{QStringLiteral("me")};
        std::vector<QCoro::Task<OrvaneUser>> calls;
        for (int i = 0; i < 2; ++i)
            calls.push_back(APIClient::shared().send<OrvaneUser>(me));
        // Both calls have had their 401 and wait for the refresh (a call lets go of its reply
        // once it has read the answer).
        QTRY_VERIFY(service->requestsTo(QStringLiteral("/me")).size() == 2 && !replyStillOpen(u"/me"));
        QTRY_COMPARE(service->heldCount("refresh"), 1);
        session.signOut();
        QTRY_VERIFY(APIClient::shared().accountCallsClosed());
        service->release("refresh");

        for (auto &call : calls) {
            bool cancelled = false;
            try {
                await(std::move(call));
            } catch (const OperationCancelled &) {
                cancelled = true;
            } catch (const APIError &error) {
                QFAIL(qPrintable(QStringLiteral("a waiting call ended with: ") + error.errorDescription()));
            }
            QVERIFY(cancelled);
        }
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        QCoreApplication::sendPostedEvents(); // an expiry is delivered queued
        QVERIFY(!hasTokens());
        QCOMPARE(expired.count(), 0);
        QVERIFY(toasts.texts().empty());
    }

    // The keyring refuses to let go of the tokens at sign-out: the student hears of it, and the
    // next start deletes them before it reads anything, whether or not the keyring lets go then.
    void signOutTheKeyringRefuses_data()
    {
        QTest::addColumn<bool>("refusesAtNextStart");
        QTest::newRow("the keyring lets go at the next start") << false;
        QTest::newRow("the keyring still refuses") << true;
    }
    void signOutTheKeyringRefuses()
    {
        QFETCH(bool, refusesAtNextStart);
        auto items = std::make_shared<std::map<QString, QByteArray>>();
        auto keyring = std::make_shared<RefusingKeyring>(items);
        TokenStore::setBackend(keyring);
        {
            Session session;
            NoticeLog toasts(session);
            await(session.completeSignIn(signInAnswer(service->issueTokens())));
            keyring->refuseDeletes = true;
            session.signOut();
            QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
            QVERIFY(!hasTokens()); // not for the rest of this run either
            QCOMPARE(toasts.texts(), std::vector<QString>{notClearedText});
            QVERIFY(!items->empty()); // still in the keyring
        }

        auto nextRun = std::make_shared<RefusingKeyring>(items);
        nextRun->refuseDeletes = refusesAtNextStart;
        TokenStore::setBackend(nextRun);
        Session session;
        await(session.bootstrap());
        QCOMPARE(session.phase(), Session::Phase::signedOut());
        QVERIFY(!hasTokens());
        QCOMPARE(items->empty(), !refusesAtNextStart);
        QCOMPARE(service->requestCount("GET", "me"), std::size_t(0));

        // A sign-in afterwards is kept as usual, and read back by the run after it.
        nextRun->refuseDeletes = false;
        await(session.completeSignIn(signInAnswer(service->issueTokens())));
        TokenStore::setBackend(std::make_shared<RefusingKeyring>(items));
        QVERIFY(hasTokens());
    }

    // Once the student has signed out, a call that a screen still makes goes nowhere and ends
    // as cancelled: nothing reaches the service, and nothing says the session expired.
    void callsAfterTheSignOutNeverExpire()
    {
        Session session;
        NoticeLog toasts(session);
        await(session.completeSignIn(signInAnswer(service->issueTokens())));
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);
        session.signOut();
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        service->clearLog();
        bool cancelled = false;
        try {
            await(APIClient::shared().send<OrvaneUser>(Endpoint{QStringLiteral("me")}));
        } catch (const OperationCancelled &) {
            cancelled = true;
        } catch (const std::exception &) {
        }
        QVERIFY(cancelled);
        QCoreApplication::sendPostedEvents();
        QVERIFY(service->log().empty());
        QCOMPARE(expired.count(), 0);
        QVERIFY(toasts.texts().empty());

        // The next sign-in calls again.
        await(session.completeSignIn(signInAnswer(service->issueTokens())));
        await(session.refreshUser());
        QCOMPARE(service->requestCount("GET", "me"), std::size_t(1));
    }

    void signOutWithEveryRequestFailing()
    {
        Session session;
        NoticeLog toasts(session);
        await(session.completeSignIn(signInAnswer(service->issueTokens())));
        APIConfig::overrideBaseUrlForTesting(QUrl(QStringLiteral("http://127.0.0.1:9/api/v1")));
        session.signOut();
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        APIConfig::overrideBaseUrlForTesting(service->baseUrl());
        QVERIFY(!hasTokens());
        QVERIFY(toasts.texts().empty());
    }

    void discardUnavailableSession()
    {
        storeTokens(QStringLiteral("linzhixia@stu.fengda.edu.cn"));
        service->fault({{"method", "GET"}, {"path", "/api/v1/me"}, {"status", 503}});
        Session session;
        await(session.bootstrap());
        QCOMPARE(session.phase().kind, Session::Phase::Kind::Unavailable);
        const auto requestsBefore = service->log().size();
        await(session.discardUnavailableSession());
        QCOMPARE(session.phase(), Session::Phase::signedOut());
        QVERIFY(!hasTokens());
        QCOMPARE(service->log().size(), requestsBefore);
    }

    void phaseEquality()
    {
        QVERIFY(Session::Phase::unavailable(QStringLiteral("a")) == Session::Phase::unavailable(QStringLiteral("a")));
        QVERIFY(
            !(Session::Phase::unavailable(QStringLiteral("a")) == Session::Phase::unavailable(QStringLiteral("b"))));
        QVERIFY(Session::Phase::launching() == Session::Phase::launching());
        QVERIFY(!(Session::Phase::launching() == Session::Phase::signedOut()));
    }

    void expiryWhileSignedOutFlashesAgain()
    {
        Session session;
        NoticeLog toasts(session);
        await(session.bootstrap());
        QCOMPARE(session.phase(), Session::Phase::signedOut());
        Q_EMIT AppBus::instance().sessionExpired();
        QTRY_COMPARE(toasts.last(), std::optional(expiredText));
        QCOMPARE(session.phase(), Session::Phase::signedOut());
    }

    void installationIdAndVersion()
    {
        QSettings().remove(QStringLiteral("local.qovi.orvane.installation-id"));
        const QString id = PushRegistrationCoordinator::installationId();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$")).match(id).hasMatch());
        QCOMPARE(PushRegistrationCoordinator::installationId(), id);
        QSettings settings; // what a later run reads
        QCOMPARE(settings.value(QStringLiteral("local.qovi.orvane.installation-id")).toString(), id);

        QCOMPARE(PushRegistrationCoordinator::appVersion(QStringLiteral("1.2"), QString()), QStringLiteral("1.2"));
        QCOMPARE(PushRegistrationCoordinator::appVersion(QStringLiteral("1.2"), QStringLiteral("45")),
                 QStringLiteral("1.2 (45)"));
        QCOMPARE(PushRegistrationCoordinator::appVersion(QString(), QStringLiteral("45")), QStringLiteral(" (45)"));
        QCOMPARE(PushRegistrationCoordinator::appVersion().section(u' ', 0, 0), APIConfig::appVersion());
    }

    void registrationNeedsADeviceToken()
    {
        storeTokens(QStringLiteral("linzhixia@stu.fengda.edu.cn"));
        // Without a device token nothing is sent: the two registrations below are all the log holds.
        PushRegistrationCoordinator::shared().syncIfPossible();

        // With a token, a second sync retires the first: one registration stays current. The first
        // would succeed, but only after the second has failed; its success says nothing any more.
        PushRegistrationCoordinator::shared().setDeviceToken(QStringLiteral("device-abc"));
        service->holdAnswer("POST", "push/devices", "first");
        PushRegistrationCoordinator::shared().syncIfPossible();
        QTRY_COMPARE(service->heldCount("first"), 1);
        service->fail("POST", "push/devices", 503);
        PushRegistrationCoordinator::shared().syncIfPossible();
        const std::optional<QString> failure = APIError::server(503, QStringLiteral("test_failure")).errorDescription();
        QTRY_COMPARE(PushRegistrationCoordinator::shared().lastError(), failure);
        service->release("first");
        QTRY_VERIFY(!replyStillOpen(u"/push/devices"));
        QCOMPARE(PushRegistrationCoordinator::shared().lastError(), failure);
        QCOMPARE(service->requestsTo(QStringLiteral("/push/devices"), "POST").size(), std::size_t(2));
        const auto posts = service->requestsTo(QStringLiteral("/push/devices"), "POST");
        const Json body = jsonFrom(posts.back().at("body").get<std::string>());
        QCOMPARE(body.at("device_token").get<std::string>(), std::string("device-abc"));
        QCOMPARE(body.at("environment").get<std::string>(), std::string("production"));
        QCOMPARE(body.at("bundle_id").get<std::string>(), std::string("local.qovi.orvane"));
        QCOMPARE(QString::fromStdString(body.at("installation_id").get<std::string>()),
                 PushRegistrationCoordinator::installationId());
        QCOMPARE(body.size(), std::size_t(6));
    }

    // Operations that overlap leave one consistent phase, never a signed-in phase without tokens.
    void bootstrapOverlappedBySignOut()
    {
        storeTokens(QStringLiteral("linzhixia@stu.fengda.edu.cn"));
        service->hold("GET", "me", "me");
        Session session;
        auto start = session.bootstrap();
        QTRY_COMPARE(service->heldCount("me"), 1);
        session.signOut();
        service->release("me"); // the start-up's answer comes while the sign-out runs
        await(std::move(start));
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        QTest::qWait(500);
        QCOMPARE(session.phase(), Session::Phase::signedOut());
        QVERIFY(!hasTokens());
        QVERIFY(!session.user());
    }

    void expiryDuringSignIn()
    {
        auto keyring = std::make_shared<HeldTokenBackend>();
        TokenStore::setBackend(keyring);
        Session session;
        const AuthTokens tokens = signInAnswer(service->issueTokens());
        auto signIn = session.completeSignIn(tokens);
        QVERIFY(keyring->isHolding()); // the sign-in is still storing its tokens
        // An expiry as the client reports one: the tokens go, then the signal.
        auto cleared = TokenStore::clear();
        Q_EMIT AppBus::instance().sessionExpired();
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        keyring->release();
        await(std::move(signIn));
        await(std::move(cleared));
        QTest::qWait(50);
        const bool signedIn =
            session.phase() == Session::Phase::ready() || session.phase() == Session::Phase::onboarding();
        QVERIFY(!signedIn || hasTokens());
    }
};

ORVANE_TEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
