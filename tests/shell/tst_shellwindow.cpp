#include "app/ReduceMotion.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/AnimationClock.h"
#include "common/Await.h"
#include "common/Legibility.h"
#include "common/NetworkMetaTypes.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/ToastView.h"
#include "network/Session.h"
#include "shell/AreaScreens.h"
#include "shell/MainSplitView.h"
#include "shell/MainWindow.h"
#include "shell/PlaceholderScreen.h"
#include "shell/RootView.h"
#include "shell/SettingsWindow.h"
#include "shell/SidebarView.h"
#include "support/AppBus.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <array>

using namespace std::chrono_literals;

namespace {
bool showsText(QWidget *root, const QString &text)
{
    for (auto *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && label->text() == text)
            return true;
    }
    for (auto *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(root) && button->text() == text)
            return true;
    }
    return false;
}

} // namespace

class TestShellWindow : public SignedOutServiceTest
{
    Q_OBJECT

    ScreenRegistry screens;

public:
    TestShellWindow() { registerAreaScreens(screens); }

private Q_SLOTS:
    void startUpWithoutTokensShowsSignIn()
    {
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        QVERIFY(qobject_cast<LoadingState *>(window.rootView()->phaseScreen()));
        QVERIFY(showsText(window.rootView()->phaseScreen(), QStringLiteral("正在载入 Orvane…")));
        window.show();
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        QVERIFY(showsText(window.rootView(), QStringLiteral("发送验证码")));
        VERIFY_LEGIBLE(window.rootView());
    }

    void startUpSignedInShowsTheSplitView()
    {
        service->signIn();
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        window.show();
        QTRY_VERIFY(window.rootView()->splitView());
        QVERIFY(shell.isBadgeRefreshRunning());
        QTRY_VERIFY(shell.reviewsDue() > 0); // badges from the local service's dashboard
        auto *split = window.rootView()->splitView();
        QCOMPARE(split->sidebar()->width(), MainSplitView::sidebarWidth);
        QCOMPARE(window.size(), QSize(1440, 900));
        VERIFY_LEGIBLE(window.rootView());

        // Switching destination drops pushed screens.
        shell.open(DetailRoute::course(QStringLiteral("c1")));
        QCOMPARE(split->stackDepth(), 2);
        shell.select(AppDestination::Review);
        QCOMPARE(split->stackDepth(), 1);

        // open(thread) twice builds two fresh messages screens.
        shell.open(DetailRoute::thread(QStringLiteral("t1")));
        QWidget *first = split->currentScreen();
        QPointer<QWidget> firstAlive(first);
        shell.open(DetailRoute::thread(QStringLiteral("t1")));
        QVERIFY(split->currentScreen() != first);
        QTRY_VERIFY(!firstAlive);

        // A sheet closes with Esc and clears its flag.
        shell.showSheet(AppSheet::Notifications);
        QTRY_VERIFY(split->openSheet());
        QTest::keyClick(split->openSheet(), Qt::Key_Escape);
        QTRY_VERIFY(!shell.sheet());
        QVERIFY(!split->openSheet());

        // Sign-out stops the refresh and resets the shell.
        shell.select(AppDestination::Community);
        session.signOut();
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        QVERIFY(!shell.isBadgeRefreshRunning());
        QCOMPARE(shell.destination(), AppDestination::Home);
        QCOMPARE(shell.reviewsDue(), 0);
    }

    // The screens are laid out for at least 1180 × 720 below the menu bar: the window cannot be
    // made smaller than that content and the menu bar above it.
    void contentKeepsItsMinimumBelowTheMenuBar()
    {
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.menuBar()->isNativeMenuBar()); // the bar takes room inside the window
        QCOMPARE(window.centralWidget()->minimumSize(), QSize(1180, 720));
        window.resize(800, 500);
        QTRY_COMPARE(window.centralWidget()->size(), QSize(1180, 720));
        QVERIFY(window.menuBar()->height() > 0);
        QCOMPARE(window.size(), QSize(1180, 720 + window.menuBar()->height()));
        QCOMPARE(window.centralWidget()->y(), window.menuBar()->height());
    }

    // The student ends a round and leaves for home before the last grade has landed: home's
    // first load still counts that card due, and it holds the badges' dashboard feed. The
    // round's badge refresh after the grade lands has home load again, so the due badge falls
    // to 0 at once, not at home's next turn a minute later (the clock never moves here).
    void finishedRoundLeftEarlyClearsTheDueBadge()
    {
        service->signIn();
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        window.show();
        QTRY_VERIFY(window.rootView()->splitView());
        QTRY_COMPARE(shell.reviewsDue(), 5); // the seeded round
        MainSplitView *split = window.rootView()->splitView();

        shell.select(AppDestination::Review);
        QWidget *review = split->currentScreen();
        for (int card = 1; card <= 5; ++card) {
            QTRY_COMPARE(child<QLabel>(review, QStringLiteral("reviewCounter"))->text(),
                         QStringLiteral("%1/5").arg(card));
            if (card == 5) {
                QTRY_COMPARE(service->requestCount("POST", "review/attempts"), std::size_t(4));
                service->hold("POST", "review/attempts", "lastGrade");
            }
            QTRY_VERIFY(named<QWidget>(review, QStringLiteral("reviewFlip")));
            QTest::keyClick(review, Qt::Key_Space);
            QTRY_VERIFY(named<QWidget>(review, QStringLiteral("reviewGrade2")));
            QTest::keyClick(review, Qt::Key_Right);
        }
        QTRY_VERIFY(named<QWidget>(review, QStringLiteral("reviewDoneTitle")));
        QTRY_COMPARE(service->heldCount("lastGrade"), 1);

        QTest::keyClick(review, Qt::Key_Escape);
        QCOMPARE(shell.destination(), AppDestination::Home);
        QTRY_COMPARE(shell.reviewsDue(), 1); // home's first load: the last card not graded yet
        const std::size_t dashboards = service->requestCount("GET", "dashboard");

        service->release("lastGrade");
        QTRY_COMPARE(shell.reviewsDue(), 0);
        // Home's load, not a second fetch of the badge refresh beside it.
        QCOMPARE(service->requestCount("GET", "dashboard"), dashboards + 1);
    }

    void unavailableCardRetriesWithTheLoader()
    {
        service->signIn();
        service->fail("GET", "me", 503);
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        window.show();
        QTRY_COMPARE(session.phase().kind, Session::Phase::Kind::Unavailable);
        auto *card = window.rootView()->phaseScreen()->findChild<ErrorState *>();
        QVERIFY(card);
        QVERIFY(showsText(window.rootView(), QStringLiteral("退出并重新登录")));
        VERIFY_LEGIBLE(window.rootView());

        service->hold("GET", "me", "me");
        QPushButton *retry = nullptr;
        for (auto *button : card->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("重试"))
                retry = button;
        }
        QVERIFY(retry);
        retry->click();
        QVERIFY(qobject_cast<LoadingState *>(window.rootView()->phaseScreen())); // before the second GET me answers
        QTRY_COMPARE(service->heldCount("me"), 1);
        QVERIFY(qobject_cast<LoadingState *>(window.rootView()->phaseScreen()));
        service->release("me");
        QTRY_COMPARE(session.phase(), Session::Phase::ready());
        QCOMPARE(service->requestsTo(QStringLiteral("/me"), "GET").size(), std::size_t(2));
    }

    // A start-up failure told anew (another reason) while "重试" is held keeps the card: the
    // release still starts again.
    void unavailableRetryOutlivesANewReason()
    {
        service->signIn();
        service->fail("GET", "me", 503);
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        window.show();
        QTRY_COMPARE(session.phase().kind, Session::Phase::Kind::Unavailable);
        QPushButton *retry = window.rootView()->phaseScreen()->findChild<ErrorState *>()->retryButton();
        QTest::mousePress(retry, Qt::LeftButton);
        session.setPhase(Session::Phase::unavailable(QStringLiteral("服务暂时不可用")));
        QVERIFY(showsText(window.rootView(), QStringLiteral("服务暂时不可用")));
        QTest::mouseRelease(retry, Qt::LeftButton);
        QTRY_COMPARE(service->requestsTo(QStringLiteral("/me"), "GET").size(), std::size_t(2));
    }

    void studyMenu()
    {
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        const QList<QAction *> actions = window.studyActions();
        const QStringList titles = {"首页", "课程",   "复习", "Deadline",         "社区",       "消息", "收藏",
                                    "资源", "笔记本", "通知", "Moodle 连接设置…", "同步 Moodle"};
        QCOMPARE(actions.size(), titles.size());
        for (int i = 0; i < actions.size(); ++i)
            QCOMPARE(actions[i]->text(), titles[i]);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(actions[i]->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
        QCOMPARE(actions[9]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
        QCOMPARE(actions[10]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma));
        QCOMPARE(actions[11]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));

        actions[6]->trigger(); // Ctrl+7: bookmarks
        QCOMPARE(shell.destination(), AppDestination::Bookmarks);
        for (int i = 9; i < 12; ++i)
            QVERIFY(!actions[i]->isEnabled()); // not ready

        await(session.completeSignIn(decodeJson<AuthTokens>(service->issueTokens())));
        for (int i = 9; i < 12; ++i)
            QVERIFY(actions[i]->isEnabled());
        service->hold("POST", "integrations/moodle/sync", "sync");
        actions[11]->trigger();
        QTRY_COMPARE(service->heldCount("sync"), 1);
        actions[11]->trigger(); // while the first sync runs: nothing more goes out
        service->release("sync");
        QTRY_VERIFY(!shell.syncing());
        // One more after the first has ended goes out. Had the second trigger sent one too, it
        // would have reached the service before this one's answer came back.
        actions[11]->trigger();
        QVERIFY(shell.syncing());
        QTRY_VERIFY(!shell.syncing());
        QCOMPARE(service->requestsTo(QStringLiteral("/integrations/moodle/sync"), "POST").size(), std::size_t(2));
    }

    // The study menu answers its shortcuts pressed on the keyboard, not only its triggers: the
    // nine destinations, the notifications, the Moodle settings and a sync.
    void studyMenuShortcutsByKey()
    {
        service->signIn();
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        window.show();
        QTRY_VERIFY(window.rootView()->splitView());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const std::array keys = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                                 Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9};
        // The menu's order: Ctrl+6 is the messages, Ctrl+7 the bookmarks.
        const QList<QAction *> actions = window.studyActions();
        for (std::size_t i = keys.size(); i-- > 0;) {
            QTest::keyClick(&window, keys[i], Qt::ControlModifier);
            QCOMPARE(Destinations::title(shell.destination()), actions[int(i)]->text());
        }
        QCOMPARE(shell.destination(), AppDestination::Home);

        service->hold("POST", "integrations/moodle/sync", "sync");
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(shell.syncing());
        QTRY_COMPARE(service->heldCount("sync"), 1);
        service->release("sync");
        QTRY_VERIFY(!shell.syncing());

        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shell.sheet(), std::optional(AppSheet::Notifications));
        shell.dismissSheet(AppSheet::Notifications);
        QTRY_VERIFY(!window.rootView()->splitView()->openSheet());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shell.sheet(), std::optional(AppSheet::MoodleSettings));
    }

    // Quitting ends the application's event loop with every window closed, whichever window
    // has focus; closing the main window ends it too, while the settings window is open.
    void quitEndsTheApplication_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+Q in the settings window") << QStringLiteral("ctrl-q");
        QTest::newRow("the menu's quit") << QStringLiteral("menu");
        QTest::newRow("closing the main window") << QStringLiteral("close");
    }

    void quitEndsTheApplication()
    {
        QFETCH(QString, how);
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        SettingsWindow settings(session, shell, screens);
        QCOMPARE(window.quitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        window.show();
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));

        QTimer::singleShot(0, &window, [&] {
            if (how == QStringLiteral("ctrl-q"))
                QTest::keyClick(&settings, Qt::Key_Q, Qt::ControlModifier);
            else if (how == QStringLiteral("menu"))
                window.quitAction()->trigger();
            else
                window.close();
        });
        // Should the application keep running, this ends the loop with a code that fails below.
        QTimer keptRunning;
        keptRunning.setSingleShot(true);
        connect(&keptRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        keptRunning.start(60'000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window.isVisible());
        QVERIFY(!settings.isVisible());
    }

    // The settings window closes from the keyboard; the application goes on.
    void settingsWindowClosesFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    }

    void settingsWindowClosesFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        SettingsWindow settings(session, shell, screens);
        window.show();
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        QTest::keyClick(&settings, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!settings.isVisible());
        QVERIFY(window.isVisible());
    }

    void toastOverlay()
    {
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        window.show();
        // No bubble is made before the first line.
        QVERIFY(window.findChildren<ToastView *>().isEmpty());
        // The session's own notice becomes the application's toast.
        Q_EMIT AppBus::instance().sessionExpired();
        ToastView *toast = window.rootView()->toast();
        QTRY_VERIFY(toast->isVisible());
        QCOMPARE(window.findChildren<ToastView *>().size(), 1);
        QCOMPARE(toast->text(), QStringLiteral("登录状态已过期，请重新登录。"));

        shell.toasts().show(QString(200, u'长'));
        QCOMPARE(toast->text(), QString(200, u'长'));
        const QRectF bubble = toast->bubbleRect().translated(toast->pos());
        QVERIFY(bubble.width() <= 480);
        QCOMPARE(qRound(window.rootView()->height() - bubble.bottom()), 28);
        QCOMPARE(qRound(bubble.center().x()), qRound(window.rootView()->width() / 2.0));
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents)); // clicks reach the screen below
        shell.toasts().show(QStringLiteral("第二条"));
        QCOMPARE(toast->text(), QStringLiteral("第二条"));
    }

    // With reduce motion on a toast is fully in place in the turn it is shown; off, it rises.
    void toastFollowsReduceMotion_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("reduce motion") << true;
        QTest::newRow("motion") << false;
    }

    void toastFollowsReduceMotion()
    {
        QFETCH(bool, reduce);
        ReduceMotion::setOn(reduce);
        const auto restore = qScopeGuard([] { ReduceMotion::setOn(false); });
        AnimationClock clock;
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        window.show();
        shell.toasts().show(QStringLiteral("已保存"));
        ToastView *toast = window.rootView()->toast();
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->presentation(), reduce ? 1.0 : 0.0);
        clock.settle();
        QCOMPARE(toast->presentation(), 1.0);
    }

    // The toast shows in the window the student is looking at: the settings window while it is
    // the active one, else the main window; the other window shows none.
    void toastShowsInTheActiveWindow()
    {
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        SettingsWindow settings(session, shell, screens);
        window.show();
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));

        shell.toasts().show(QStringLiteral("在设置里"));
        QVERIFY(settings.toast()->isVisible());
        QCOMPARE(settings.toast()->text(), QStringLiteral("在设置里"));
        QVERIFY(!window.rootView()->toast()->isVisible());
        const QRectF bubble = settings.toast()->bubbleRect().translated(settings.toast()->pos());
        QCOMPARE(qRound(settings.height() - bubble.bottom()), 28);

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        shell.toasts().show(QStringLiteral("在主窗口"));
        QVERIFY(window.rootView()->toast()->isVisible());
        QCOMPARE(window.rootView()->toast()->text(), QStringLiteral("在主窗口"));
        QVERIFY(!settings.toast()->isPresented()); // the line before leaves with it
    }

    // The whole-window screens of the phases an area owns come from the table; the shell shows
    // a placeholder where nobody registered one.
    void phaseScreensComeFromTheTable_data()
    {
        QTest::addColumn<Session::Phase>("phase");
        QTest::addColumn<QString>("screen");
        QTest::newRow("signed out") << Session::Phase::signedOut() << QStringLiteral("sign-in");
        QTest::newRow("onboarding") << Session::Phase::onboarding() << QStringLiteral("onboarding");
    }

    void phaseScreensComeFromTheTable()
    {
        QFETCH(Session::Phase, phase);
        QFETCH(QString, screen);
        ScreenRegistry table;
        const auto named = [](const QString &name) {
            return [name](const ScreenContext &) {
                auto *widget = new QWidget;
                widget->setObjectName(name);
                return widget;
            };
        };
        table.addPhaseScreen(AppPhase::SignIn, named(QStringLiteral("sign-in")));
        table.addPhaseScreen(AppPhase::Onboarding, named(QStringLiteral("onboarding")));
        Session session;
        ShellStore shell;
        RootView root(session, shell, table);
        session.setPhase(phase);
        QCOMPARE(root.phaseScreen()->objectName(), screen);

        ScreenRegistry empty;
        RootView bare(session, shell, empty);
        QVERIFY(qobject_cast<PlaceholderScreen *>(bare.phaseScreen()));
    }

    void settingsScreenComesFromTheTable()
    {
        Session session;
        ShellStore shell;
        ScreenRegistry table;
        SettingsWindow bare(session, shell, table);
        QVERIFY(bare.findChild<PlaceholderScreen *>());
        table.addSettingsScreen([](const ScreenContext &) {
            auto *screen = new QWidget;
            screen->setObjectName(QStringLiteral("settings"));
            return screen;
        });
        SettingsWindow settings(session, shell, table);
        QVERIFY(settings.findChild<QWidget *>(QStringLiteral("settings")));
        QVERIFY(!settings.findChild<PlaceholderScreen *>());
    }

    void badgeTexts()
    {
        QCOMPARE(SidebarPill::badgeText(0), QString());
        QCOMPARE(SidebarPill::badgeText(-3), QString());
        QCOMPARE(SidebarPill::badgeText(1), QStringLiteral("1"));
        QCOMPARE(SidebarPill::badgeText(99), QStringLiteral("99"));
        QCOMPARE(SidebarPill::badgeText(100), QStringLiteral("99+"));
        QCOMPARE(SidebarPill::badgeText(250), QStringLiteral("99+"));
    }
};

ORVANE_TEST_MAIN(TestShellWindow)
#include "tst_shellwindow.moc"
