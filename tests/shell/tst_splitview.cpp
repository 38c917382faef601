#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/TestMain.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "shell/PlaceholderScreen.h"
#include "support/AppBus.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

// A registered screen that says what it was built for.
QWidget *screenNamed(const QString &name)
{
    auto *screen = new QWidget;
    screen->setObjectName(name);
    return screen;
}

QString routeName(const DetailRoute &route)
{
    return std::visit(
        [](const auto &payload) -> QString {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, DetailRoute::Course>)
                return QStringLiteral("course ") + payload.id;
            else if constexpr (std::is_same_v<T, DetailRoute::Lesson>)
                return QStringLiteral("lesson ") + payload.id;
            else
                return QStringLiteral("other");
        },
        route.value);
}

bool labelShows(QWidget *screen, const QString &text)
{
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        if (label->text() == text)
            return true;
    }
    return false;
}

bool isPlaceholder(QWidget *screen)
{
    return qobject_cast<PlaceholderScreen *>(screen) != nullptr;
}

} // namespace

// The split view builds every screen from the table the areas fill; what nobody registered is a
// placeholder. The stack rules stay the split view's own: a new destination or thread request
// starts on a fresh root, and the path decides what is pushed.
class TestSplitView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rootScreensComeFromTheTable()
    {
        ScreenRegistry screens;
        int built = 0;
        const Session *seenSession = nullptr;
        const ShellStore *seenShell = nullptr;
        screens.addRoot(AppDestination::Courses, [&](const ScreenContext &context) {
            ++built;
            seenSession = &context.session;
            seenShell = &context.shell;
            return screenNamed(QStringLiteral("courses"));
        });
        Session session;
        ShellStore shell;
        MainSplitView split(session, shell, screens);
        QVERIFY(isPlaceholder(split.currentScreen())); // home: nobody registered it

        shell.select(AppDestination::Courses);
        QCOMPARE(split.currentScreen()->objectName(), QStringLiteral("courses"));
        QCOMPARE(built, 1);
        QCOMPARE(seenSession, &session);
        QCOMPARE(seenShell, &shell);

        shell.select(AppDestination::Review);
        QVERIFY(isPlaceholder(split.currentScreen()));
        QCOMPARE(split.stackDepth(), 1);
    }

    // On its way to the sign-in screen the split view builds nothing more: not the home screen
    // the shell's reset goes back to (it would load the dashboard without a token), not a
    // destination picked while the sign-out tells the service.
    void signingOutBuildsNoScreen_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("a sign-out") << true;
        QTest::newRow("an expiry") << false;
    }
    void signingOutBuildsNoScreen()
    {
        QFETCH(bool, signOut);
        ScreenRegistry screens;
        QStringList built;
        for (const auto destination : {AppDestination::Home, AppDestination::Courses, AppDestination::Review}) {
            screens.addRoot(destination, [&built, destination](const ScreenContext &) {
                built << Destinations::title(destination);
                return screenNamed(Destinations::title(destination));
            });
        }
        Session session;
        session.setPhase(Session::Phase::ready());
        ShellStore shell;
        shell.select(AppDestination::Courses);
        MainSplitView split(session, shell, screens);
        QPointer<QWidget> shown = split.currentScreen();
        built.clear();
        if (signOut) {
            Q_EMIT AppBus::instance().signingOut();
            shell.select(AppDestination::Review);
        }
        session.setPhase(Session::Phase::signedOut());
        QCOMPARE(shell.destination(), AppDestination::Home);
        QCOMPARE(built, QStringList());
        QCOMPARE(split.currentScreen(), shown.data());
    }

    void routeScreensComeFromTheTable()
    {
        ScreenRegistry screens;
        int rootsBuilt = 0;
        screens.addRoot(AppDestination::Courses, [&](const ScreenContext &) {
            ++rootsBuilt;
            return screenNamed(QStringLiteral("courses"));
        });
        for (const auto kind : {DetailRoute::Kind::Course, DetailRoute::Kind::Lesson}) {
            screens.addRoute(
                kind, [](const ScreenContext &, const DetailRoute &route) { return screenNamed(routeName(route)); });
        }
        Session session;
        ShellStore shell;
        MainSplitView split(session, shell, screens);

        shell.open(DetailRoute::course(QStringLiteral("c1")));
        QCOMPARE(split.stackDepth(), 2);
        QPointer<QWidget> course = split.currentScreen();
        QCOMPARE(course->objectName(), QStringLiteral("course c1"));
        shell.setPath({DetailRoute::course(QStringLiteral("c1")), DetailRoute::lesson(QStringLiteral("l1"))});
        QCOMPARE(split.stackDepth(), 3);
        QCOMPARE(split.currentScreen()->objectName(), QStringLiteral("lesson l1"));
        QPointer<QWidget> lesson = split.currentScreen();

        // Popping keeps what stays on the path; the root is built once for the destination.
        shell.setPath({DetailRoute::course(QStringLiteral("c1"))});
        QCOMPARE(split.currentScreen(), course.data());
        QTRY_VERIFY(!lesson);
        QCOMPARE(rootsBuilt, 1);

        // Selecting the destination again drops the pushed screens and keeps the root.
        shell.select(AppDestination::Courses);
        QCOMPARE(split.stackDepth(), 1);
        QCOMPARE(split.currentScreen()->objectName(), QStringLiteral("courses"));
        QCOMPARE(rootsBuilt, 1);
        QTRY_VERIFY(!course);

        // A route nobody registered is pushed as a placeholder with its title; switching
        // destination drops it with the root.
        shell.open(DetailRoute::post(QStringLiteral("p1")));
        QCOMPARE(shell.destination(), AppDestination::Community);
        QCOMPARE(split.stackDepth(), 2);
        QPointer<QWidget> post = split.currentScreen();
        QVERIFY(isPlaceholder(post));
        QVERIFY(labelShows(post, QStringLiteral("帖子")));
        shell.select(AppDestination::Courses);
        QCOMPARE(split.stackDepth(), 1);
        QCOMPARE(rootsBuilt, 2);
        QTRY_VERIFY(!post);
    }

    // A route that changed at the same depth gets a screen of its own; what lies below it stays.
    void changedRouteAtTheSameDepthIsRebuilt()
    {
        ScreenRegistry screens;
        for (const auto kind : {DetailRoute::Kind::Course, DetailRoute::Kind::Lesson}) {
            screens.addRoute(
                kind, [](const ScreenContext &, const DetailRoute &route) { return screenNamed(routeName(route)); });
        }
        Session session;
        ShellStore shell;
        MainSplitView split(session, shell, screens);
        shell.setPath({DetailRoute::course(QStringLiteral("c1")), DetailRoute::lesson(QStringLiteral("l1"))});
        QPointer<QWidget> course =
            split.currentScreen()->parentWidget()->findChild<QWidget *>(QStringLiteral("course c1"));
        QVERIFY(course);
        QPointer<QWidget> first = split.currentScreen();

        shell.setPath({DetailRoute::course(QStringLiteral("c1")), DetailRoute::lesson(QStringLiteral("l2"))});
        QCOMPARE(split.stackDepth(), 3);
        QCOMPARE(split.currentScreen()->objectName(), QStringLiteral("lesson l2"));
        QTRY_VERIFY(!first);
        QVERIFY(course); // the course page below stays

        shell.setPath({DetailRoute::course(QStringLiteral("c2"))});
        QCOMPARE(split.stackDepth(), 2);
        QCOMPARE(split.currentScreen()->objectName(), QStringLiteral("course c2"));
        QTRY_VERIFY(!course);

        // The same route set again keeps its screen.
        QPointer<QWidget> kept = split.currentScreen();
        shell.setPath({DetailRoute::course(QStringLiteral("c2"))});
        QCOMPARE(split.currentScreen(), kept.data());
    }

    // A top screen that can follow a new route of its kind keeps itself; one that declines, or a
    // route deeper in the path, is built anew.
    void topScreenFollowsItsKind()
    {
        ScreenRegistry screens;
        int built = 0;
        for (const auto kind : {DetailRoute::Kind::Course, DetailRoute::Kind::Lesson}) {
            screens.addRoute(kind, [&built](const ScreenContext &, const DetailRoute &route) {
                ++built;
                return screenNamed(routeName(route));
            });
        }
        screens.addRouteRetarget(DetailRoute::Kind::Lesson, [](QWidget *screen, const DetailRoute &route) {
            if (routeName(route) == QStringLiteral("lesson declined"))
                return false;
            screen->setObjectName(routeName(route));
            return true;
        });
        Session session;
        ShellStore shell;
        MainSplitView split(session, shell, screens);
        shell.setPath({DetailRoute::course(QStringLiteral("c1")), DetailRoute::lesson(QStringLiteral("l1"))});
        QPointer<QWidget> reader = split.currentScreen();
        QCOMPARE(built, 2);

        shell.setPath({DetailRoute::course(QStringLiteral("c1")), DetailRoute::lesson(QStringLiteral("l2"))});
        QCOMPARE(split.currentScreen(), reader.data());
        QCOMPARE(reader->objectName(), QStringLiteral("lesson l2"));
        QCOMPARE(built, 2);

        shell.setPath({DetailRoute::course(QStringLiteral("c1")), DetailRoute::lesson(QStringLiteral("declined"))});
        QCOMPARE(split.currentScreen()->objectName(), QStringLiteral("lesson declined"));
        QCOMPARE(built, 3);
        QTRY_VERIFY(!reader);

        shell.setPath({DetailRoute::lesson(QStringLiteral("l3"))});
        QCOMPARE(split.stackDepth(), 2);
        QCOMPARE(split.currentScreen()->objectName(), QStringLiteral("lesson l3"));
        QCOMPARE(built, 4); // below another route: not the same screen's place
    }

    void eachThreadRequestBuildsANewScreen()
    {
        ScreenRegistry screens;
        std::vector<QString> built;
        screens.addRoot(AppDestination::Messages, [&](const ScreenContext &context) {
            const auto &request = context.shell.threadRequest();
            built.push_back(request ? request->threadId : QStringLiteral("inbox"));
            return screenNamed(built.back());
        });
        Session session;
        ShellStore shell;
        MainSplitView split(session, shell, screens);

        shell.open(DetailRoute::thread(QStringLiteral("t1")));
        QPointer<QWidget> first = split.currentScreen();
        QCOMPARE(first->objectName(), QStringLiteral("t1"));
        shell.open(DetailRoute::thread(QStringLiteral("t1")));
        QVERIFY(split.currentScreen() != first.data());
        QCOMPARE(split.stackDepth(), 1);
        QTRY_VERIFY(!first);
        shell.select(AppDestination::Messages); // the request is gone: the inbox
        QCOMPARE(built, (std::vector<QString>{"t1", "t1", "inbox"}));
        QCOMPARE(split.currentScreen()->objectName(), QStringLiteral("inbox"));
    }

    // A sheet is the content an area registered, in a window-modal dialog of the title it gave,
    // sized by the content; closing the dialog (here Esc) clears the store's sheet. A sheet no
    // area registered is a placeholder under the sheet's own title.
    void sheetsComeFromTheTable()
    {
        ScreenRegistry screens;
        screens.addSheet(AppSheet::ProfileEditor, QStringLiteral("资料"), [](const ScreenContext &) {
            QWidget *content = screenNamed(QStringLiteral("profile"));
            content->setMinimumSize(300, 200);
            return content;
        });
        Session session;
        ShellStore shell;
        MainSplitView split(session, shell, screens);
        split.show();

        shell.showSheet(AppSheet::ProfileEditor);
        QPointer<QDialog> dialog = split.openSheet();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("资料"));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->parentWidget(), &split);
        QCOMPARE(dialog->size(), QSize(300, 200));
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("profile")));
        QVERIFY(!dialog->findChild<PlaceholderScreen *>());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!shell.sheet());
        QVERIFY(!split.openSheet());
        QTRY_VERIFY(!dialog);

        shell.showSheet(AppSheet::Notifications);
        QVERIFY(split.openSheet());
        QCOMPARE(split.openSheet()->windowTitle(), AppSheets::placeholderTitle(AppSheet::Notifications));
        QVERIFY(split.openSheet()->findChild<PlaceholderScreen *>());
    }

    // One sheet at a time: asking for another while one is open replaces it, as the newest
    // request is the one the student sees in front; a close of the replaced sheet that arrives
    // late leaves the new one open.
    void aSecondSheetReplacesTheFirst()
    {
        ScreenRegistry screens;
        screens.addSheet(AppSheet::ProfileEditor, QStringLiteral("资料"),
                         [](const ScreenContext &) { return screenNamed(QStringLiteral("profile")); });
        screens.addSheet(AppSheet::MoodleSettings, QStringLiteral("Moodle"),
                         [](const ScreenContext &) { return screenNamed(QStringLiteral("moodle")); });
        Session session;
        ShellStore shell;
        MainSplitView split(session, shell, screens);
        split.show();

        shell.showSheet(AppSheet::ProfileEditor);
        QPointer<QDialog> first = split.openSheet();
        QVERIFY(first);
        shell.showSheet(AppSheet::MoodleSettings);
        QDialog *second = split.openSheet();
        QVERIFY(second && second != first.data());
        QCOMPARE(second->windowTitle(), QStringLiteral("Moodle"));
        QVERIFY(second->findChild<QWidget *>(QStringLiteral("moodle")));
        QVERIFY(!first || !first->isVisible());
        QTRY_VERIFY(!first);

        shell.dismissSheet(AppSheet::ProfileEditor);
        QCOMPARE(shell.sheet(), std::optional(AppSheet::MoodleSettings));
        QCOMPARE(split.openSheet(), second);
        shell.dismissSheet(AppSheet::MoodleSettings);
        QVERIFY(!split.openSheet());
    }
};

ORVANE_TEST_MAIN(TestSplitView)
#include "tst_splitview.moc"
