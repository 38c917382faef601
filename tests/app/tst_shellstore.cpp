/*
 * Tests ShellStore, the app shell's state: the destination table, DetailRoute equality and
 * hashing, and how opening routes moves the destination, path and thread request. It also covers
 * badge counts built from the dashboard and notifications endpoints, the periodic badge refresh
 * driven by a manual clock, the reset on every way of signing out, and how Moodle sync results
 * reach toasts and sheets. Each test uses the `service` of SignedOutServiceTest, a scripted study
 * service that answers, fails, holds, drops and logs requests.
 */
#include "app/AppDestination.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/HeldTokenBackend.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "network/APIClient.h"
#include "network/Session.h"
#include "network/TokenStore.h"
#include "support/AppBus.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(DetailRoute)

namespace {

// read and read_at are set separately, so tests can show that unread counts follow read_at alone.
// For example, n2 with read true but no read_at counts as unread.
Json notification(const char *id, const char *kind, bool hasReadAt, bool read)
{
    Json n = {{"id", id},          {"kind", kind},      {"title", "标题"},
              {"body", "内容"},    {"action_url", "/"}, {"entity_type", "post"},
              {"entity_id", "p1"}, {"read", read},      {"created_at", "2026-12-01T08:00:00Z"}};
    n["read_at"] = hasReadAt ? Json("2026-12-01T09:00:00Z") : Json(nullptr);
    return n;
}

// Builds a dashboard answer that carries the review and deadline counters.
Json dashboardBody(int reviewsDue, int deadlinesOpen)
{
    // Only the counters matter to the shell; the rest is the least a dashboard must carry.
    Json body = Json::object();
    body["stats"] = {{"courses", 2}, {"reviews_due", reviewsDue}, {"deadlines_open", deadlinesOpen}};
    body["courses"] = Json::array();
    body["deadlines"] = Json::array();
    return body;
}

} // namespace

class TestShellStore : public SignedOutServiceTest
{
    Q_OBJECT

    void serveBadges(int reviews, int deadlines, const Json &items)
    {
        // The answers stand for every request rather than one, because several tests refresh more
        // than once.
        service->answer("GET", "dashboard", 200, dashboardBody(reviews, deadlines),
                        {.times = StudyService::untilCleared});
        service->answer("GET", "notifications", 200, {{"items", items}, {"total", items.size()}},
                        {.times = StudyService::untilCleared});
    }

private Q_SLOTS:
    void destinations()
    {
        // Nine destinations, from Home to Notebooks. Raw values must match exactly ("Home" and an
        // empty string are refused), and every case round-trips through rawValue.
        QCOMPARE(Destinations::allCases.size(), std::size_t(9));
        QCOMPARE(Destinations::allCases.front(), AppDestination::Home);
        QCOMPARE(Destinations::allCases.back(), AppDestination::Notebooks);
        QCOMPARE(Destinations::fromRawValue(QStringLiteral("bookmarks")), std::optional(AppDestination::Bookmarks));
        QVERIFY(!Destinations::fromRawValue(QStringLiteral("Home")));
        QVERIFY(!Destinations::fromRawValue(QString()));
        for (const auto destination : Destinations::allCases)
            QCOMPARE(Destinations::fromRawValue(Destinations::rawValue(destination)), std::optional(destination));
        QCOMPARE(Destinations::title(AppDestination::Deadlines), QStringLiteral("Deadline"));
    }

    // The same id under another kind is a different route, and an agent route with no id differs
    // from one with an empty id.
    void routeIdentity_data()
    {
        QTest::addColumn<DetailRoute>("a");
        QTest::addColumn<DetailRoute>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("course vs lesson")
            << DetailRoute::course(QStringLiteral("x")) << DetailRoute::lesson(QStringLiteral("x")) << false;
        QTest::newRow("notebook vs course")
            << DetailRoute::notebook(QStringLiteral("x")) << DetailRoute::course(QStringLiteral("x")) << false;
        QTest::newRow("same course") << DetailRoute::course(QStringLiteral("x"))
                                     << DetailRoute::course(QStringLiteral("x")) << true;
        QTest::newRow("agent none vs none")
            << DetailRoute::courseAgent(std::nullopt) << DetailRoute::courseAgent(std::nullopt) << true;
        QTest::newRow("agent none vs empty")
            << DetailRoute::courseAgent(std::nullopt) << DetailRoute::courseAgent(QString()) << false;
    }
    void routeIdentity()
    {
        QFETCH(DetailRoute, a);
        QFETCH(DetailRoute, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Equal routes must hash alike; unequal ones are not checked, since their hashes may
        // collide.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }

    void navigation()
    {
        ShellStore shell;
        // A thread route switches to Messages and issues a thread request instead of pushing onto
        // the path. Reopening the same thread bumps the serial by one, so the two requests differ.
        shell.open(DetailRoute::thread(QStringLiteral("t1")));
        const auto first = *shell.threadRequest();
        shell.open(DetailRoute::thread(QStringLiteral("t1")));
        const auto second = *shell.threadRequest();
        QCOMPARE(shell.destination(), AppDestination::Messages);
        QCOMPARE(second.serial, first.serial + 1);
        QVERIFY(!(first == second)); // a fresh messages screen for each
        QVERIFY(shell.path().empty());

        // A lesson switches to Courses and is pushed onto the path, and the earlier thread request
        // survives.
        shell.open(DetailRoute::lesson(QStringLiteral("l1")));
        QCOMPARE(shell.destination(), AppDestination::Courses);
        QCOMPARE(shell.path(), std::vector<DetailRoute>{DetailRoute::lesson(QStringLiteral("l1"))});
        QVERIFY(shell.threadRequest()); // kept by open
        // A path of size one means opening a route under another destination replaces the path
        // rather than appending to it.
        shell.open(DetailRoute::post(QStringLiteral("p1")));
        QCOMPARE(shell.destination(), AppDestination::Community);
        QCOMPARE(shell.path().size(), std::size_t(1)); // the route is the only pushed screen

        // Selecting a destination clears the path and the thread request; with no refresh yet,
        // every badge is zero.
        shell.select(AppDestination::Review);
        QVERIFY(shell.path().empty());
        QVERIFY(!shell.threadRequest());
        for (const auto destination : {AppDestination::Home, AppDestination::Courses, AppDestination::Community,
                                       AppDestination::Bookmarks, AppDestination::Resources, AppDestination::Notebooks})
            QCOMPARE(shell.badge(destination), 0);
    }

    void badgesCountByReadAt()
    {
        service->signIn();
        // Trace: n1, n2 and n3 lack read_at, so three are unread, and n4 has read_at, so it is
        // read. Of those three, only n1 is a direct_message, so one message is unread. The
        // dashboard's 7 becomes the Review badge.
        const Json items =
            Json::array({notification("n1", "direct_message", false, false), notification("n2", "like", false, true),
                         notification("n3", "reply", false, false), notification("n4", "mention", true, false)});
        serveBadges(7, 4, items);
        ShellStore shell;
        await(shell.refreshBadges());
        QCOMPARE(shell.reviewsDue(), 7);
        QCOMPARE(shell.deadlinesOpen(), 4);
        QCOMPARE(shell.unreadNotifications(), 3);
        QCOMPARE(shell.unreadMessages(), 1);
        QCOMPARE(shell.badge(AppDestination::Review), 7);
        QCOMPARE(shell.badge(AppDestination::Messages), 1);
        QCOMPARE(shell.notifications().size(), std::size_t(4));

        // The dashboard fails: its counts stay; the list is replaced.
        service->clearFaults();
        service->fail("GET", "dashboard", 500);
        service->answer("GET", "notifications", 200,
                        {{"items", Json::array({notification("n5", "direct_message", false, false)})}});
        await(shell.refreshBadges());
        QCOMPARE(shell.reviewsDue(), 7);
        QCOMPARE(shell.unreadNotifications(), 1);
        QCOMPARE(shell.unreadMessages(), 1);
    }

    // A refresh that brings what the badges show already changes nothing, so nothing redraws. While
    // a screen loads the dashboard on its own loop, a refresh fetches only the notifications.
    void quietRefreshes()
    {
        service->signIn();
        serveBadges(7, 4, Json::array({notification("n1", "reply", false, false)}));
        ShellStore shell;
        await(shell.refreshBadges());
        // The spy starts after the first refresh, so the identical second refresh and the equal
        // counts 7 and 4 must emit nothing; 8 and 4 emits once.
        QSignalSpy changed(&shell, &ShellStore::badgesChanged);
        await(shell.refreshBadges());
        shell.setDashboardCounts(7, 4);
        QCOMPARE(changed.count(), 0);
        shell.setDashboardCounts(8, 4);
        QCOMPARE(changed.count(), 1);

        const std::size_t dashboards = service->requestsTo(QStringLiteral("/dashboard")).size();
        const std::size_t lists = service->requestsTo(QStringLiteral("/notifications")).size();
        // While the feed is held, a refresh asks only for notifications and leaves the 8 set by
        // setDashboardCounts. After release, the dashboard is asked again and brings back 7.
        shell.holdDashboardFeed();
        await(shell.refreshBadges());
        QCOMPARE(service->requestsTo(QStringLiteral("/dashboard")).size(), dashboards);
        QCOMPARE(service->requestsTo(QStringLiteral("/notifications")).size(), lists + 1);
        QCOMPARE(shell.reviewsDue(), 8); // the feeding screen's count stands
        shell.releaseDashboardFeed();
        await(shell.refreshBadges());
        QCOMPARE(service->requestsTo(QStringLiteral("/dashboard")).size(), dashboards + 1);
        QCOMPARE(shell.reviewsDue(), 7);
    }

    void noTokensNoRequests()
    {
        // With no sign-in there are no tokens, so the refresh sends nothing and the counts stay at
        // zero.
        ShellStore shell;
        await(shell.refreshBadges());
        QVERIFY(service->log().empty());
        QCOMPARE(shell.reviewsDue(), 0);
    }

    // One loop at a time, a round every interval after the last one's answers; none after a
    // sign-out.
    void refreshLoop()
    {
        service->signIn();
        serveBadges(1, 2, Json::array());
        ManualSleepClock clock;
        // ManualSleepClock lets the test decide when the loop's sleep ends.
        ShellStore shell(clock);
        const auto dashboards = [this] { return service->requestsTo(QStringLiteral("/dashboard")).size(); };
        shell.setBadgeRefreshInterval(300ms);
        // A second start must not add a loop: exactly one 300 ms sleep is pending.
        shell.startBadgeRefresh();
        shell.startBadgeRefresh();           // does not double the loop
        QTRY_COMPARE(shell.reviewsDue(), 1); // at once
        QTRY_VERIFY(clock.isSleeping());
        QCOMPARE(clock.pending(), std::vector{std::chrono::milliseconds(300ms)});
        const std::size_t started = dashboards();
        // Each round: after 299 ms there is no new dashboard request, and the last 1 ms brings
        // exactly one, then one new sleep. The interval is therefore counted after the previous
        // round's answers.
        for (std::size_t round = 1; round <= 2; ++round) {
            clock.advance(299ms);
            QCOMPARE(dashboards(), started + round - 1);
            clock.advance(1ms);
            QTRY_VERIFY(clock.isSleeping());
            QCOMPARE(clock.pending().size(), std::size_t(1));
            QCOMPARE(dashboards(), started + round);
        }

        // A sheet is shown first so the reset can be seen to dismiss it. Afterwards the loop has
        // stopped, no sleep is pending, and 3000 ms bring no request beyond started + 2.
        shell.showSheet(AppSheet::Notifications);
        shell.resetForSignOut();
        QVERIFY(!shell.isBadgeRefreshRunning());
        QCOMPARE(shell.reviewsDue(), 0);
        QVERIFY(!shell.sheet());
        QVERIFY(!clock.isSleeping());
        clock.advance(3000ms);
        QCOMPARE(dashboards(), started + 2);
    }

    // Every way of leaving an account clears what was kept for it: the shell's place and badges
    // here, and through the one signed-out signal, sent once, an area's kept state (the home
    // area's test holds its own to that signal). Other phase changes keep it.
    void signedOutClearsKeptState_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("sign-out") << QStringLiteral("sign-out");
        QTest::newRow("expiry") << QStringLiteral("expiry");
        QTest::newRow("discarded session") << QStringLiteral("discard");
    }

    void signedOutClearsKeptState()
    {
        QFETCH(QString, way);
        Session session;
        ShellStore shell;
        await(session.completeSignIn(decodeJson<AuthTokens>(service->issueTokens())));
        shell.setDashboardCounts(3, 1);
        shell.open(DetailRoute::lesson(QStringLiteral("l1")));
        shell.showSheet(AppSheet::Notifications);
        QSignalSpy signedOut(&AppBus::instance(), &AppBus::signedOut);

        // Going unavailable and back to ready is not a sign-out: the destination stays Courses and
        // signedOut is not sent.
        session.setPhase(Session::Phase::unavailable(QStringLiteral("暂时连不上")));
        session.setPhase(Session::Phase::ready());
        QCOMPARE(shell.destination(), AppDestination::Courses);
        QCOMPARE(signedOut.count(), 0);

        // The three ways are a direct sign-out, an expiry sent on AppBus, and discarding an
        // unavailable session. Each must end signed out with exactly one signedOut and the shell
        // reset to Home with nothing kept.
        if (way == QStringLiteral("sign-out"))
            session.signOut();
        else if (way == QStringLiteral("expiry"))
            Q_EMIT AppBus::instance().sessionExpired();
        else
            await(session.discardUnavailableSession());
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        QCOMPARE(signedOut.count(), 1);
        QCOMPARE(shell.destination(), AppDestination::Home);
        QVERIFY(shell.path().empty());
        QCOMPARE(shell.reviewsDue(), 0);
        QVERIFY(!shell.sheet());
    }

    // A badge refresh under way when the student signs out ends as the sign-out starts: the old
    // account's counts are not shown, nothing more is asked of the service, and the sign-out does
    // not end as an expired session. The keyring is slow to forget the tokens, so the refresh
    // would otherwise still be going, without a token, when its dashboard answer lands.
    void signOutDuringARefresh()
    {
        // Installs a keyring backend that the test can hold, so forgetting the tokens can be
        // stalled mid sign-out.
        auto keyring = std::make_shared<HeldTokenBackend>(false);
        TokenStore::setBackend(keyring);
        Session session;
        ShellStore shell;
        await(session.completeSignIn(decodeJson<AuthTokens>(service->issueTokens())));
        // The dashboard answer is held until release("dashboard"), keeping the refresh waiting on
        // it.
        service->answer("GET", "dashboard", 200, dashboardBody(4, 2), {.hold = "dashboard"});
        // clearLog leaves only this refresh and the sign-out in the log walked below.
        service->clearLog();
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);
        QSignalSpy notices(&session, &Session::notice);

        bool dashboardEnded = false; // answered or given up
        QObject context;
        // Notes when a dashboard reply finishes, whether answered or aborted, so the test waits
        // for it before checking.
        connect(&APIClient::shared().network(), &QNetworkAccessManager::finished, &context, [&](QNetworkReply *reply) {
            dashboardEnded = dashboardEnded || reply->url().path().endsWith(QStringLiteral("/dashboard"));
        });
        QCoro::Task<void> refresh = shell.refreshBadges();
        QTRY_COMPARE(service->requestsTo(QStringLiteral("/dashboard")).size(), std::size_t(1)); // held there
        // The keyring is held before signOut, so the sign-out stops while forgetting tokens, with
        // the refresh's request still open.
        keyring->hold();
        session.signOut();
        QTRY_VERIFY(keyring->isHolding()); // logged out; the tokens are on their way out
        // Releasing now would land the dashboard answer after logout, if anything still awaited
        // it.
        service->release("dashboard");     // its answer, were it still awaited, would land now
        QTRY_VERIFY_WITH_TIMEOUT(dashboardEnded, 20000);
        keyring->release();
        await(std::move(refresh));
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        // Delivers queued events so any late update from the refresh would show before the checks.
        QCoreApplication::sendPostedEvents();

        QCOMPARE(shell.reviewsDue(), 0);
        QCOMPARE(shell.deadlinesOpen(), 0);
        QCOMPARE(expired.count(), 0);
        QVERIFY(!notices.contains(QVariantList{QStringLiteral("登录状态已过期，请重新登录。")}));
        QStringList after;
        bool loggedOut = false;
        // Walks the log in order and collects every call after the first /auth/logout; there must
        // be none.
        for (const Json &entry : service->log()) {
            const QString call = QString::fromStdString(entry.at("method").get<std::string>() + " " +
                                                        entry.at("path").get<std::string>());
            if (loggedOut)
                after << call;
            loggedOut = loggedOut || call.endsWith(QStringLiteral("/auth/logout"));
        }
        QVERIFY(loggedOut);
        QVERIFY2(after.isEmpty(), qPrintable(after.join(QStringLiteral(", "))));
    }

    void markRead()
    {
        service->signIn();
        serveBadges(
            0, 0,
            Json::array({notification("n1", "direct_message", false, false), notification("n2", "like", true, false)}));
        ShellStore shell;
        await(shell.refreshBadges());
        QCOMPARE(shell.unreadNotifications(), 1);

        // n2 has read_at, so marking it read sends no request.
        await(shell.markRead(shell.notifications()[1])); // already read: nothing sent
        QVERIFY(service->requestsTo(QStringLiteral("/notifications/n2/read")).empty());

        // The POST fails with 500, yet exactly one is sent and n1 is still marked read locally
        // with a UTC timestamp. Unread notifications drop to zero, while unreadMessages keeps 1
        // until the next refresh.
        service->fail("POST", "notifications/n1/read", 500);
        await(shell.markRead(shell.notifications()[0]));
        QCOMPARE(service->requestsTo(QStringLiteral("/notifications/n1/read")).size(), std::size_t(1));
        QVERIFY(shell.notifications()[0].readAt);
        QVERIFY(shell.notifications()[0].readAt->endsWith(u'Z'));
        QCOMPARE(shell.unreadNotifications(), 0);
        QCOMPARE(shell.unreadMessages(), 1); // follows at the next refresh
    }

    // A refused or failed sync says why in a toast and opens the Moodle settings, where the
    // student can act on it.
    void syncFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no course ticked")
            << QStringLiteral("moodle_course_selection_required") << QStringLiteral("请先选择需要同步的课程");
        QTest::newRow("offline") << QString() << QStringLiteral("网络似乎断开了，检查连接后再试。");
    }

    void syncFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, toast);
        Session session;
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        await(session.completeSignIn(decodeJson<AuthTokens>(service->issueTokens())));
        QSignalSpy started(&AppBus::instance(), &AppBus::moodleSyncStarted);
        // An empty failure drops the request without an answer, which stands for being offline.
        if (failure.isEmpty())
            service->drop("POST", "integrations/moodle/sync");
        else
            service->answer("POST", "integrations/moodle/sync", 409, {{"detail", failure.toStdString()}});
        // Either failure gives one toast, opens the Moodle settings sheet, sends no
        // moodleSyncStarted and leaves syncing false.
        await(shell.syncMoodle(session));
        QCOMPARE(toasts.texts(), std::vector<QString>{toast});
        QCOMPARE(shell.sheet(), std::optional(AppSheet::MoodleSettings));
        QCOMPARE(started.count(), 0);
        QVERIFY(!shell.syncing());
    }

    void syncMoodle()
    {
        Session session;
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        // Before sign-in the phase is not ready, so the sync sends nothing and shows no toast.
        await(shell.syncMoodle(session)); // not ready: nothing
        QVERIFY(service->log().empty());
        QVERIFY(toasts.texts().empty());

        await(session.completeSignIn(decodeJson<AuthTokens>(service->issueTokens())));
        QCOMPARE(session.phase(), Session::Phase::ready());
        QSignalSpy started(&AppBus::instance(), &AppBus::moodleSyncStarted);
        // The held answer makes the two calls overlap. One request, one moodleSyncStarted and one
        // toast show that the second call joins the first rather than syncing again.
        service->answer("POST", "integrations/moodle/sync", 202, {{"status", "queued"}}, {.hold = "sync"});
        auto first = shell.syncMoodle(session);
        auto second = shell.syncMoodle(session);
        service->release("sync");
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(service->requestsTo(QStringLiteral("/integrations/moodle/sync")).size(), std::size_t(1));
        QCOMPARE(started.count(), 1);
        QCOMPARE(toasts.texts(), std::vector<QString>{QStringLiteral("正在同步 Moodle… 新课件到达后会通知你")});
        QVERIFY(!shell.syncing());

        service->answer("POST", "integrations/moodle/sync", 409, {{"detail", "moodle_not_connected"}});
        await(shell.syncMoodle(session));
        QCOMPARE(toasts.last(), std::optional(QStringLiteral("请先连接 Moodle 账号")));
        QCOMPARE(shell.sheet(), std::optional(AppSheet::MoodleSettings));

        // Dismissing the sheet lets the next check see it opened afresh by the next failure.
        shell.dismissSheet(AppSheet::MoodleSettings);
        service->answer("POST", "integrations/moodle/sync", 500, {{"detail", "moodle_storage_limit"}});
        await(shell.syncMoodle(session));
        QCOMPARE(toasts.last(), std::optional(QStringLiteral(
                                    "Free 的 500 MB 课件空间不足，已同步的课件和笔记会保留；升级会员后可继续同步。")));
        QCOMPARE(shell.sheet(), std::optional(AppSheet::MoodleSettings));

        shell.dismissSheet(AppSheet::MoodleSettings);
        // The 401 is served twice. The test asks only for at least one new toast and no sheet.
        service->fail("POST", "integrations/moodle/sync", 401, {.times = 2});
        const std::size_t before = toasts.texts().size();
        await(shell.syncMoodle(session));
        QVERIFY(toasts.texts().size() > before);
        QVERIFY(!shell.sheet()); // unauthorized opens no sheet
    }

    // A sync asked for while the sign-out tells the service (the phase still ready) does nothing:
    // no call, no toast, no sheet.
    void syncMoodleDuringASignOut()
    {
        Session session;
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        await(session.completeSignIn(decodeJson<AuthTokens>(service->issueTokens())));
        // Holding the logout request keeps the sign-out under way while the phase is still ready.
        service->hold("POST", "auth/logout", "held");
        session.signOut();
        QTRY_COMPARE(service->requestCount("POST", "auth/logout"), std::size_t(1));
        QCOMPARE(session.phase(), Session::Phase::ready());
        // The sync is asked for inside that window; afterwards no sync request, toast or sheet may
        // appear.
        await(shell.syncMoodle(session));
        service->release("held");
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        QCOMPARE(service->requestCount("POST", "integrations/moodle/sync"), std::size_t(0));
        QVERIFY(toasts.texts().empty());
        QVERIFY(!shell.sheet());
    }
};

ORVANE_TEST_GUILESS_MAIN(TestShellStore)
#include "tst_shellstore.moc"
