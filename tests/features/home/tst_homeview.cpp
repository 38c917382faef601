#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/Legibility.h"
#include "common/ManualSleepClock.h"
#include "common/RenderLog.h"
#include "common/ReplyLog.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/WidgetQueries.h"
#include "design/CardButton.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/OrganicProgressBar.h"
#include "design/PillButton.h"
#include "design/ScreenScroll.h"
#include "design/SpacedText.h"
#include "design/SubjectTone.h"
#include "design/text/ClampedText.h"
#include "features/home/HomeChatterCard.h"
#include "features/home/HomeContent.h"
#include "features/home/HomeMasteryCard.h"
#include "features/home/HomeMoodleCard.h"
#include "features/home/HomeStatTile.h"
#include "features/home/HomeTimeline.h"
#include "features/home/HomeView.h"
#include "features/home/HomeWeekCard.h"
#include "network/APIClient.h"
#include "network/Session.h"
#include "support/AppBus.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <map>

using namespace std::chrono_literals;

namespace {

Json runningSyncDashboard()
{
    return fixture("{'stats':{'courses':0,'reviews_due':1,'deadlines_open':0},'courses':[],'deadlines':[],"
                   "'moodle':{'job':{'state':'running','progress':30}}}");
}

} // namespace

class TestHomeView : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<Session> session;
    std::unique_ptr<ShellStore> shell;
    std::unique_ptr<ManualSleepClock> sleepClock;

    std::size_t dashboardGets() { return service->requestsTo(QStringLiteral("/dashboard"), "GET").size(); }

    std::unique_ptr<HomeView> makeView()
    {
        auto view = std::make_unique<HomeView>(*session, *shell, *sleepClock);
        view->resize(1280, 900);
        return view;
    }

    // Shown, its first load ended and its loop asleep.
    std::unique_ptr<HomeView> shownView()
    {
        std::unique_ptr<HomeView> view = makeView();
        view->show();
        [&] { QTRY_VERIFY(sleepClock->isSleeping()); }();
        return view;
    }

    void pressRefresh(HomeView &view) { QTest::keyClick(&view, Qt::Key_R, Qt::ControlModifier); }

    void setUpCase() override { ReduceMotion::setOn(true); }

    // The student signed in through the session the view is given, as the app starts.
    void setUpTest() override
    {
        HomeStore::clearLastDashboard();
        sleepClock = std::make_unique<ManualSleepClock>();
        session = std::make_unique<Session>();
        shell = std::make_unique<ShellStore>();
        await(session->bootstrap());
        QCOMPARE(session->phase(), Session::Phase::ready());
        service->clearLog();
    }

    void tearDownTest() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
        session.reset();
    }

private Q_SLOTS:
    void rendersTheSeededDayEndToEnd()
    {
        std::unique_ptr<HomeView> view = makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY(view->store().state().isLoaded());
        const Dashboard &dashboard = *view->store().state().value();
        const HomeDigest &digest = *view->store().digest();

        auto *greeting = view->findChild<ClampedText *>(QStringLiteral("homeGreeting"));
        QVERIFY(greeting->text().endsWith(QStringLiteral("，林知夏！")));
        QTRY_COMPARE(greeting->mapTo(view.get(), QPoint()).x(), ScreenScroll::insetSides);
        auto *summary = view->findChild<SpacedText *>(QStringLiteral("homeSummary"));
        QCOMPARE(summary->text(), digest.summaryLine);
        QCOMPARE(summary->lineSpacing(), 4.0);
        QVERIFY(digest.summaryLine.contains(QStringLiteral("5 张复习卡")));
        // The flame goes where no installed font can draw it.
        QVERIFY(view->findChild<HomeStatTile *>(QStringLiteral("homeTile0"))
                    ->label()
                    .startsWith(QStringLiteral("天连续学习")));
        QCOMPARE(view->findChild<HomeStatTile *>(QStringLiteral("homeTile3"))->valueText(),
                 QString::number(digest.deadlinesThisWeek));
        QCOMPARE(view->findChild<HomeStatTile *>(QStringLiteral("homeTile2"))->valueText(),
                 HomeContent::masteredText(dashboard.stats));
        // Both columns: the timeline and the mastery grid, the week, chatter and Moodle cards.
        QVERIFY(view->findChild<HomeTimelineRail *>());
        QCOMPARE(view->findChild<HomeTimelineRail *>()->rowButtons().size(), digest.timeline.size());
        QVERIFY(!view->findChildren<HomeMasteryCard *>().isEmpty());
        QVERIFY(view->findChild<HomeWeekCard *>());
        QVERIFY(!view->findChild<HomeChatterCard *>()->rows().empty());
        QVERIFY(view->findChild<HomeMoodleCard *>());
        QTRY_VERIFY(view->findChild<HomeWeekCard *>()->mapTo(view.get(), QPoint()).x() >
                    view->findChild<HomeTimelineRail *>()->mapTo(view.get(), QPoint()).x() + 400);

        VERIFY_LEGIBLE(view.get());

        // The badges hold the dashboard's counts.
        QCOMPARE(shell->reviewsDue(), int(dashboard.stats.reviewsDue));
        QCOMPARE(shell->deadlinesOpen(), int(dashboard.stats.deadlinesOpen));

        auto *review = view->findChild<PillButton *>(QStringLiteral("homeReviewButton"));
        QCOMPARE(review->title(), QStringLiteral("开始复习 5 张"));
        QCOMPARE(review->toolTip(), QStringLiteral("打开今天的复习队列"));
        QTest::mouseClick(review, Qt::LeftButton);
        QCOMPARE(shell->destination(), AppDestination::Review);

        // Grade all five, then Ctrl+R.
        const QByteArray due = await(APIClient::shared().data(Endpoint{
            QStringLiteral("review/today"), QStringLiteral("GET"), {{QStringLiteral("limit"), QStringLiteral("20")}}}));
        const Json items = parseJson(due).at("items");
        QCOMPARE(items.size(), std::size_t(5));
        for (const Json &card : items) {
            const Json grade = {{"knowledge_point_id", card.at("knowledge_point_id")},
                                {"quiz_item_id", card.at("quiz_item_id")},
                                {"answer", 0},
                                {"used_hint", false},
                                {"self_grade", "good"}};
            Endpoint endpoint{QStringLiteral("review/attempts"), QStringLiteral("POST")};
            endpoint.body = QByteArray::fromStdString(jsonText(grade));
            await(APIClient::shared().send(endpoint));
        }
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        const std::size_t before = dashboardGets();
        pressRefresh(*view);
        QTRY_COMPARE(dashboardGets(), before + 1);
        QTRY_COMPARE(view->findChild<PillButton *>(QStringLiteral("homeReviewButton"))->title(),
                     QStringLiteral("今天没有到期卡片"));
        review = view->findChild<PillButton *>(QStringLiteral("homeReviewButton"));
        QVERIFY(!review->isEnabled());
        QCOMPARE(review->opacity(), 0.45);
        QCOMPARE(review->pillStyle(), PillButton::Style::Outline);
        QCOMPARE(shell->reviewsDue(), 0);
    }

    // "继续上课" opens the next lesson. Each mastery card takes the tone of its course's place in
    // the service's list (the third course the third tone, not one by its id) and opens its course.
    void continueAndMasteryCardsOpenTheirRoutes()
    {
        std::unique_ptr<HomeView> view = shownView();
        const Dashboard &dashboard = *view->store().state().value();
        QVERIFY(dashboard.nextLesson);
        auto *resume = view->findChild<PillButton *>(QStringLiteral("homeContinueButton"));
        QVERIFY(resume);
        QCOMPARE(resume->title(), QStringLiteral("继续上课"));
        QCOMPARE(resume->pillStyle(), PillButton::Style::Soft);
        QTest::mouseClick(resume, Qt::LeftButton);
        QCOMPARE(shell->destination(), AppDestination::Courses);
        QCOMPARE(shell->path(), std::vector{DetailRoute::lesson(dashboard.nextLesson->id)});

        QVERIFY(dashboard.courses.size() >= 3);
        std::map<QString, HomeMasteryCard *> cards;
        for (HomeMasteryCard *card : view->findChildren<HomeMasteryCard *>())
            cards[card->nameText()->text()] = card;
        QCOMPARE(cards.size(), dashboard.courses.size());
        for (std::size_t i = 0; i < dashboard.courses.size(); ++i) {
            const Course &course = dashboard.courses[i];
            QVERIFY2(cards.count(course.name), qPrintable(course.name));
            QCOMPARE(cards[course.name]->bar()->tint(), SubjectTone::at(qint64(i)).fill);
        }
        const Course &third = dashboard.courses[2];
        QVERIFY(SubjectTone::at(2) != SubjectTone::at(0));
        QVERIFY(SubjectTone::at(2) != SubjectTone::forId(third.id));
        QTest::mouseClick(cards[third.name], Qt::LeftButton);
        QCOMPARE(shell->path(), std::vector{DetailRoute::course(third.id)});
    }

    void firstName_data()
    {
        QTest::addColumn<QString>("sessionName"); // null: no user in the session
        QTest::addColumn<QString>("dashboardName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first word") << QStringLiteral("  Ab Cd ") << QString() << QStringLiteral("Ab");
        QTest::newRow("tab between words") << QStringLiteral("Ab\tCd") << QString() << QStringLiteral("Ab");
        QTest::newRow("whole Chinese name") << QStringLiteral("林知夏") << QString() << QStringLiteral("林知夏");
        QTest::newRow("blank") << QStringLiteral(" \n ") << QStringLiteral("Dash") << QStringLiteral("同学");
        QTest::newRow("dashboard's user") << QString() << QStringLiteral("Dash Board") << QStringLiteral("Dash");
        QTest::newRow("nobody") << QString() << QString() << QStringLiteral("同学");
    }

    void firstName()
    {
        QFETCH(QString, sessionName);
        QFETCH(QString, dashboardName);
        QFETCH(QString, expected);
        std::optional<OrvaneUser> user;
        if (!sessionName.isNull()) {
            user.emplace();
            user->name = sessionName;
        }
        Loadable<Dashboard> state;
        if (!dashboardName.isNull()) {
            Dashboard dashboard;
            dashboard.user.emplace();
            dashboard.user->name = dashboardName;
            state = Loadable<Dashboard>::loaded(dashboard);
        }
        QCOMPARE(HomeView::firstName(user, state), expected);
    }

    void loadingThenFailure()
    {
        service->fail("GET", "dashboard", 503, {.hold = "load"});
        std::unique_ptr<HomeView> view = makeView();
        view->show();
        auto *loading = view->findChild<LoadingState *>(QStringLiteral("homeLoading"));
        QVERIFY(loading && loading->isVisible());
        QCOMPARE(loading->label()->text(), QStringLiteral("正在同步今天的安排…"));
        QCOMPARE(view->summaryLine(), QStringLiteral("正在整理今天的安排…"));
        QVERIFY(!view->findChild<PillButton *>(QStringLiteral("homeReviewButton")));
        QVERIFY(!view->findChild<HomeStatTile *>());
        QTRY_COMPARE(service->heldCount("load"), 1);
        QVERIFY(loading->isVisible());
        service->release("load");

        QTRY_VERIFY(view->store().state().isFailed());
        QCOMPARE(view->findChild<SpacedText *>(QStringLiteral("homeSummary"))->text(),
                 QStringLiteral("暂时读不到今天的安排。"));
        auto *error = view->findChild<ErrorState *>(QStringLiteral("homeError"));
        QVERIFY(error);
        QCOMPARE(error->messageLabel()->text(), view->store().state().message());
        QCOMPARE(shell->reviewsDue(), 0); // a failed load copies nothing
        // The loop keeps its 60 s while nothing is shown; the retry loads at once.
        QTRY_VERIFY(sleepClock->isSleeping());
        QCOMPARE(qint64(sleepClock->asked().back().count()), qint64(60000));
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(view->store().state().isLoaded());
        QTRY_COMPARE(shell->reviewsDue(), 5);
    }

    void loopTimesItsLoads()
    {
        std::unique_ptr<HomeView> view = makeView();
        view->show();
        QTRY_COMPARE(dashboardGets(), std::size_t(1));
        QTRY_VERIFY(sleepClock->isSleeping());
        QVERIFY(sleepClock->asked() == std::vector<std::chrono::milliseconds>{std::chrono::seconds(60)});

        // One second short of its time the loop still sleeps: the clock wakes a sleeper inside
        // advance(), so a loop that woke early would no longer be asleep here.
        sleepClock->advance(std::chrono::seconds(59));
        QVERIFY(sleepClock->isSleeping());
        QCOMPARE(dashboardGets(), std::size_t(1));

        // The next answer reports a running sync: from then on, 8 s.
        service->answer("GET", "dashboard", 200, runningSyncDashboard(), {.times = 2});
        sleepClock->advance(std::chrono::seconds(1));
        QTRY_COMPARE(dashboardGets(), std::size_t(2));
        QTRY_COMPARE(sleepClock->asked().size(), std::size_t(2));
        QCOMPARE(qint64(sleepClock->asked().back().count()), qint64(8000));
        sleepClock->advance(std::chrono::seconds(8));
        QTRY_COMPARE(dashboardGets(), std::size_t(3));
        QTRY_COMPARE(sleepClock->asked().size(), std::size_t(3));
        QCOMPARE(qint64(sleepClock->asked().back().count()), qint64(8000));
        // The sync has ended: back to 60 s.
        sleepClock->advance(std::chrono::seconds(8));
        QTRY_COMPARE(dashboardGets(), std::size_t(4));
        QTRY_COMPARE(sleepClock->asked().size(), std::size_t(4));
        QCOMPARE(qint64(sleepClock->asked().back().count()), qint64(60000));

        // The sync notification and Ctrl+R each add one load, and leave the loop's timing alone.
        Q_EMIT AppBus::instance().moodleSyncStarted();
        QTRY_COMPARE(dashboardGets(), std::size_t(5));
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        pressRefresh(*view);
        QTRY_COMPARE(dashboardGets(), std::size_t(6));
        QTRY_VERIFY(!view->store().isRefreshing());
        QCOMPARE(sleepClock->asked().size(), std::size_t(4));

        // Leaving during a sleep sends nothing more: no sleep is left for time to end.
        view.reset();
        QVERIFY(!sleepClock->isSleeping());
        sleepClock->advance(std::chrono::minutes(5));
        QCoreApplication::processEvents();
        QCOMPARE(dashboardGets(), std::size_t(6));

        // Coming back starts with an immediate load, the kept dashboard already shown.
        std::unique_ptr<HomeView> again = makeView();
        QVERIFY(again->store().state().isLoaded());
        again->show();
        QTRY_COMPARE(dashboardGets(), std::size_t(7));
    }

    // The loop's own reload is under way when the screen goes, while a Ctrl+R still holds the
    // store: the loop's load ends with the screen, so its answer never shows (neither in the
    // store nor in the kept dashboard), and the loop neither sleeps nor loads again, though the
    // store lives on until the refresh has its answer.
    void leavingDuringALoadEndsTheLoop()
    {
        std::unique_ptr<HomeView> view = shownView();
        QCOMPARE(dashboardGets(), std::size_t(1));
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // The refresh's answer is held the longest: it keeps the store past everything else.
        service->hold("GET", "dashboard", "refresh");
        pressRefresh(*view);
        QTRY_COMPARE(service->heldCount("refresh"), 1);
        QCOMPARE(dashboardGets(), std::size_t(2));
        // The loop wakes and loads; its answer would show 77 due cards.
        Json late = runningSyncDashboard();
        late["stats"]["reviews_due"] = 77;
        service->answer("GET", "dashboard", 200, late, {.hold = "loop"});
        const std::size_t waits = sleepClock->asked().size();
        sleepClock->advance(HomeView::restingInterval);
        QTRY_COMPARE(service->heldCount("loop"), 1);
        QCOMPARE(dashboardGets(), std::size_t(3));
        QVERIFY2(HomeStore::lastDashboard()->stats.reviewsDue == 5, "the held answer came before the screen left");

        QPointer<HomeStore> store = &view->store();
        ReplyLog replies;
        view.reset();
        QVERIFY(store); // the refresh keeps it
        QVERIFY(!sleepClock->isSleeping());
        // The loop's answer, were it still awaited, lands first; then the refresh's.
        service->release("loop");
        QTRY_COMPARE(replies.ended(QStringLiteral("/api/v1/dashboard")), 1);
        QVERIFY(store);
        service->release("refresh");
        QTRY_VERIFY_WITH_TIMEOUT(!store, 20000); // gone once the refresh has its answer
        QCOMPARE(HomeStore::lastDashboard()->stats.reviewsDue, qint64(5));
        QCOMPARE(shell->reviewsDue(), 5);
        QCOMPARE(sleepClock->asked().size(), waits);
        QVERIFY(!sleepClock->isSleeping());
        QCOMPARE(dashboardGets(), std::size_t(3));
    }

    // Each caller copies only the dashboard its own load applied.
    void onlyAppliedLoadsReachTheBadges()
    {
        std::unique_ptr<HomeView> view = shownView();
        QCOMPARE(shell->reviewsDue(), 5);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));

        Json stale = runningSyncDashboard();
        stale["stats"]["reviews_due"] = 99;
        ReplyLog replies;
        service->answer("GET", "dashboard", 200, stale, {.hold = "stale"});
        pressRefresh(*view);
        QTRY_COMPARE(service->heldCount("stale"), 1);
        QCOMPARE(dashboardGets(), std::size_t(2));
        pressRefresh(*view); // supersedes the slow one
        QTRY_COMPARE(dashboardGets(), std::size_t(3));
        QTRY_VERIFY(!view->store().isRefreshing());
        service->release("stale"); // its answer, were it still awaited, comes last
        // Both replies have ended: the stale one when it was superseded, or with its answer.
        QTRY_COMPARE_WITH_TIMEOUT(replies.ended(QStringLiteral("/api/v1/dashboard")), 2, 15000);
        QCOMPARE(shell->reviewsDue(), 5);
        QCOMPARE(view->store().state().value()->stats.reviewsDue, qint64(5));

        shell->setDashboardCounts(4, 4);
        service->fail("GET", "dashboard", 500);
        pressRefresh(*view);
        QTRY_COMPARE(dashboardGets(), std::size_t(4));
        QTRY_VERIFY(!view->store().isRefreshing());
        QCOMPARE(shell->reviewsDue(), 4);
        QCOMPARE(shell->deadlinesOpen(), 4);
    }

    // A reload started by the sync notification still runs after the screen went; once the
    // student has signed out meanwhile, it brings neither the dashboard nor the badges back.
    void reloadThatOutlivesTheAccountCopiesNothing()
    {
        std::unique_ptr<HomeView> view = shownView();
        Json previous = runningSyncDashboard();
        previous["stats"]["reviews_due"] = 9;
        ReplyLog replies;
        service->answer("GET", "dashboard", 200, previous, {.hold = "reload"});
        Q_EMIT AppBus::instance().moodleSyncStarted();
        QTRY_COMPARE(dashboardGets(), std::size_t(2));
        view.reset();
        session->signOut();
        QTRY_COMPARE(session->phase(), Session::Phase::signedOut());
        QCOMPARE(shell->reviewsDue(), 0);
        service->release("reload"); // its answer, were it still awaited, comes after the sign-out
        // The reload's answer has arrived and been read.
        QTRY_COMPARE_WITH_TIMEOUT(replies.ended(QStringLiteral("/api/v1/dashboard")), 1, 15000);
        QCOMPARE(shell->reviewsDue(), 0);
        QCOMPARE(shell->deadlinesOpen(), 0);
        QVERIFY(!HomeStore::lastDashboard());
    }

    void moodleCardFollowsTheShellsSync()
    {
        std::unique_ptr<HomeView> view = shownView();
        auto *card = view->findChild<HomeMoodleCard *>();
        QVERIFY(card->isEnabled());
        service->hold("POST", "integrations/moodle/sync", "sync");
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_VERIFY(shell->syncing());
        QVERIFY(!card->isEnabled());
        QVERIFY(card->isSyncing());
        QTRY_COMPARE(service->heldCount("sync"), 1);
        QVERIFY(card->isSyncing());
        service->release("sync");
        // Accepted: the notification reloads, and the service reports the queued job.
        QTRY_VERIFY(!shell->syncing());
        QTRY_COMPARE(dashboardGets(), std::size_t(2));
        QTRY_VERIFY(!view->store().isRefreshing());
        QVERIFY(view->store().digest()->moodleSyncing);
        QVERIFY(!card->isEnabled());
    }

    // The loop's reload every minute mostly brings the dashboard on show: it builds nothing and
    // paints nothing. A changed streak redraws its tile; the timeline stays as it was.
    void unchangedReloadDrawsNothing()
    {
        const char *day = "{'stats':{'courses':0,'reviews_due':1,'deadlines_open':1,'streak_days':3},'courses':[],"
                          "'deadlines':[{'id':'d1','title':'Essay','personal_state':'open',"
                          "'due_at':'2099-01-01T09:00:00Z'}]}";
        service->answer("GET", "dashboard", 200, fixture(day), {.times = StudyService::untilCleared});
        std::unique_ptr<HomeView> view = shownView();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QPointer<QWidget> timeline = child<QWidget>(view.get(), QStringLiteral("homeTimeline"));
        RenderLog log(view.get());
        QTRY_VERIFY((RenderLog::settle(), log.clear(), RenderLog::settle(), log.painted().isEmpty()));

        sleepClock->advance(std::chrono::seconds(60));
        QTRY_COMPARE(dashboardGets(), std::size_t(2));
        QTRY_VERIFY(sleepClock->isSleeping());
        RenderLog::settle();
        QCOMPARE(log.added(), QStringList());
        QCOMPARE(log.painted(), QStringList());

        Json changed = fixture(day);
        changed["stats"]["streak_days"] = 4;
        service->clearFaults();
        service->answer("GET", "dashboard", 200, changed, {.times = StudyService::untilCleared});
        sleepClock->advance(std::chrono::seconds(60));
        QTRY_COMPARE(dashboardGets(), std::size_t(3));
        QTRY_VERIFY(sleepClock->isSleeping());
        QTRY_VERIFY((RenderLog::settle(), !log.painted().isEmpty()));
        QVERIFY(timeline); // not built anew
        QCOMPARE(log.paintedUnder(timeline), QStringList());
        QVERIFY(!log.paintedUnder(child<HomeStatTile>(view.get(), QStringLiteral("homeTile0"))).isEmpty());
    }

    // A hidden home waits for nothing and leaves the badges' dashboard to the shell again; shown,
    // it loads at once. While it is shown, the badge loop's round adds no dashboard, and a badge
    // refresh asked for after a change (a grade) has home load again at once, its counts reaching
    // the badges without the clock moving.
    void hiddenHomeRunsNoLoop()
    {
        std::unique_ptr<HomeView> view = shownView();
        QCOMPARE(dashboardGets(), std::size_t(1));
        const auto lists = [this] { return service->requestsTo(QStringLiteral("/notifications"), "GET").size(); };
        shell->startBadgeRefresh();
        QTRY_COMPARE(lists(), std::size_t(1));
        shell->stopBadgeRefresh();
        QCOMPARE(dashboardGets(), std::size_t(1));

        Json graded = fixture("{'stats':{'courses':0,'reviews_due':0,'deadlines_open':2},'courses':[],'deadlines':[]}");
        service->answer("GET", "dashboard", 200, graded, {.times = StudyService::untilCleared});
        QVERIFY(shell->reviewsDue() > 0);
        await(shell->refreshBadges());
        QTRY_COMPARE(shell->reviewsDue(), 0);
        QCOMPARE(shell->deadlinesOpen(), 2);
        QCOMPARE(dashboardGets(), std::size_t(2));
        QVERIFY(sleepClock->isSleeping()); // the loop's own wait goes on

        view->hide();
        QVERIFY(!sleepClock->isSleeping());
        await(shell->refreshBadges());
        QCOMPARE(dashboardGets(), std::size_t(3));

        view->show();
        QTRY_COMPARE(dashboardGets(), std::size_t(4));
        QTRY_VERIFY(sleepClock->isSleeping());
    }

    // The chatter lines' ages are told by the clock the screen runs on, at each load: a line
    // 30 s old reads 刚刚, and two reloads a minute apart later 2 分钟前. Only an age that changed
    // is drawn again; a line hours old keeps its text and paints nothing.
    void chatterAgesMoveOnWithTheLoads()
    {
        const QDateTime start = sleepClock->now();
        Json body = fixture("{'stats':{'courses':0,'reviews_due':0,'deadlines_open':0},'courses':[],'deadlines':[],"
                            "'activities':[{'id':'a1','initials':'甲','text':'一起复习吗'},"
                            "{'id':'a2','initials':'乙','text':'早'}]}");
        body["activities"][0]["created_at"] = start.addSecs(-30).toString(Qt::ISODateWithMs).toStdString();
        body["activities"][1]["created_at"] = start.addSecs(-3 * 3600).toString(Qt::ISODateWithMs).toStdString();
        service->answer("GET", "dashboard", 200, body, {.times = StudyService::untilCleared});
        std::unique_ptr<HomeView> view = shownView();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const std::vector<HomeChatterRow *> rows =
            child<HomeChatterCard>(view.get(), QStringLiteral("homeChatterCard"))->rows();
        QCOMPARE(rows.size(), std::size_t(2));
        const QPointer<QLabel> recent = rows[0]->ageLabel();
        const QPointer<QLabel> old = rows[1]->ageLabel();
        QCOMPARE(recent->text(), QStringLiteral("刚刚"));
        QCOMPARE(old->text(), QStringLiteral("3 小时前"));
        RenderLog log(view.get());
        QTRY_VERIFY((RenderLog::settle(), log.clear(), RenderLog::settle(), log.painted().isEmpty()));

        const QStringList ages = {QStringLiteral("1 分钟前"), QStringLiteral("2 分钟前")};
        for (int reload = 0; reload < 2; ++reload) {
            sleepClock->advance(std::chrono::seconds(60));
            QTRY_COMPARE(dashboardGets(), std::size_t(2 + reload));
            QTRY_VERIFY(sleepClock->isSleeping());
            QVERIFY(recent); // not built anew
            QCOMPARE(recent->text(), ages[reload]);
            QCOMPARE(old->text(), QStringLiteral("3 小时前"));
        }
        QTRY_VERIFY((RenderLog::settle(), !log.paintedUnder(recent).isEmpty()));
        QCOMPARE(log.paintedUnder(old), QStringList());
        QCOMPARE(log.paintedUnder(child<QWidget>(view.get(), QStringLiteral("homeWeekCard"))), QStringList());
        QCOMPARE(log.paintedUnder(child<QWidget>(view.get(), QStringLiteral("homeTile0"))), QStringList());
        QCOMPARE(log.added(), QStringList());
    }

    // The loop's reload a minute on adds a row and changes the one under the pointer: a chatter
    // line's text, a deadline turned overdue, a course's mastery, the due count. That row stays
    // the widget it was, still hovered and showing the new text, and a press made before the
    // reload opens it when it is released after.
    void rowUnderThePointerKeptByAReload_data()
    {
        QTest::addColumn<QString>("part");
        QTest::newRow("chatter line") << QStringLiteral("chatter");
        QTest::newRow("timeline row") << QStringLiteral("timeline");
        QTest::newRow("mastery card") << QStringLiteral("mastery");
        QTest::newRow("review button") << QStringLiteral("review");
    }

    void rowUnderThePointerKeptByAReload()
    {
        QFETCH(QString, part);
        Json before = fixture("{'stats':{'courses':1,'reviews_due':2,'deadlines_open':1},"
                              "'courses':[{'id':'c1','name':'药理学','code':'P1','progress':40}],"
                              "'deadlines':[{'id':'d1','title':'实验报告一','personal_state':'open'}],"
                              "'activities':[{'id':'a1','post_id':'p1','initials':'甲','text':'一起复习吗'}]}");
        // Due half a minute after the first load: overdue by the next.
        before["deadlines"][0]["due_at"] = sleepClock->now().addSecs(30).toString(Qt::ISODateWithMs).toStdString();
        Json after = before;
        after["stats"]["reviews_due"] = 3;
        after["courses"][0]["progress"] = 75;
        after["courses"].push_back(fixture("{'id':'c2','name':'药剂学','code':'P2','progress':20}"));
        after["deadlines"].push_back(
            fixture("{'id':'d2','title':'期末论文','personal_state':'open','due_at':'2099-01-01T09:00:00Z'}"));
        after["activities"][0]["text"] = "一起复习吗？";
        after["activities"].insert(after["activities"].begin(),
                                   fixture("{'id':'a0','initials':'乙','text':'图书馆见'}"));
        service->answer("GET", "dashboard", 200, before);
        service->answer("GET", "dashboard", 200, after, {.times = StudyService::untilCleared});

        std::unique_ptr<HomeView> view = shownView();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const auto find = [&]() -> QWidget * {
            if (part == u"chatter") {
                for (HomeChatterRow *row :
                     child<HomeChatterCard>(view.get(), QStringLiteral("homeChatterCard"))->rows()) {
                    if (row->activity().id == u"a1")
                        return row;
                }
            } else if (part == u"timeline") {
                for (HomeTimelineRowButton *row : view->findChild<HomeTimelineRail *>()->rowButtons()) {
                    if (row->row().id == u"deadline-d1")
                        return row;
                }
            } else if (part == u"mastery") {
                for (HomeMasteryCard *card : view->findChildren<HomeMasteryCard *>()) {
                    if (card->nameText()->text() == u"药理学")
                        return card;
                }
            } else {
                return view->findChild<PillButton *>(QStringLiteral("homeReviewButton"));
            }
            return nullptr;
        };
        const auto hovering = [](QWidget *widget) {
            if (auto *row = qobject_cast<HomeChatterRow *>(widget))
                return row->isHovering();
            if (auto *button = qobject_cast<PillButton *>(widget))
                return button->isHovering();
            return qobject_cast<CardButton *>(widget)->hoverLift()->isHovering();
        };
        RenderLog::settle(); // laid out: the pointer goes where the row is drawn
        const QPointer<QWidget> row = find();
        QVERIFY(row);
        const QPoint centre = row->rect().center();
        QEnterEvent enter(centre, row->mapTo(row->window(), centre), row->mapToGlobal(centre));
        QApplication::sendEvent(row, &enter);
        QVERIFY(hovering(row));
        QTest::mousePress(row, Qt::LeftButton, {}, centre);

        sleepClock->advance(std::chrono::seconds(60));
        QTRY_COMPARE(dashboardGets(), std::size_t(2));
        QTRY_VERIFY(sleepClock->isSleeping());
        QCOMPARE(child<HomeChatterCard>(view.get(), QStringLiteral("homeChatterCard"))->rows().size(), std::size_t(2));
        QCOMPARE(view->findChild<HomeTimelineRail *>()->rowButtons().size(), std::size_t(3));
        QCOMPARE(view->findChildren<HomeMasteryCard *>().size(), 2);
        QCOMPARE(find(), row.data());
        QVERIFY(hovering(row));
        if (part == u"chatter") {
            QCOMPARE(static_cast<HomeChatterRow *>(row.data())->lineText()->text(), QStringLiteral("一起复习吗？"));
        } else if (part == u"timeline") {
            ClampedText *detail = static_cast<HomeTimelineRowButton *>(row.data())->detailText();
            QVERIFY(detail);
            QCOMPARE(detail->text(), QStringLiteral("已逾期"));
        } else if (part == u"mastery") {
            QCOMPARE(static_cast<HomeMasteryCard *>(row.data())->percentLabel()->text(), QStringLiteral("75%"));
        } else {
            QCOMPARE(static_cast<PillButton *>(row.data())->title(), QStringLiteral("开始复习 3 张"));
        }
        QCOMPARE(shell->destination(), AppDestination::Home);

        QTest::mouseRelease(row, Qt::LeftButton, {}, centre);
        if (part == u"chatter") {
            QCOMPARE(shell->path(), std::vector{DetailRoute::post(QStringLiteral("p1"))});
        } else if (part == u"timeline") {
            QCOMPARE(shell->destination(), AppDestination::Deadlines);
        } else if (part == u"mastery") {
            QCOMPARE(shell->path(), std::vector{DetailRoute::course(QStringLiteral("c1"))});
        } else {
            QCOMPARE(shell->destination(), AppDestination::Review);
        }
    }

    void hugeCountsStayOnScreen()
    {
        Json body = runningSyncDashboard();
        body["stats"]["reviews_due"] = 9223372036854775807LL;
        body["stats"]["deadlines_open"] = 9223372036854775807LL;
        body["stats"]["streak_days"] = 9223372036854775807LL;
        service->answer("GET", "dashboard", 200, body);
        std::unique_ptr<HomeView> view = shownView();
        QCOMPARE(shell->reviewsDue(), std::numeric_limits<int>::max());
        QCOMPARE(view->findChild<HomeStatTile *>(QStringLiteral("homeTile0"))->valueText(),
                 QStringLiteral("9223372036854775807"));
        view->grab();
    }
};

ORVANE_TEST_MAIN(TestHomeView)
#include "tst_homeview.moc"
