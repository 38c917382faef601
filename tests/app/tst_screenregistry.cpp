#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/TestMain.h"
#include "network/Session.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <tuple>

namespace {

ScreenRegistry::RootFactory rootNamed(const QString &name)
{
    return [name](const ScreenContext &) {
        auto *screen = new QWidget;
        screen->setObjectName(name);
        return screen;
    };
}

// An area with the community and bookmarks roots whose registration also tries the review
// root, which it does not bring; `loads` counts its registrations.
void deferCommunityArea(ScreenRegistry &screens, int &loads)
{
    screens.addDeferredArea({.roots = {AppDestination::Community, AppDestination::Bookmarks}}, [&screens, &loads] {
        ++loads;
        screens.addRoot(AppDestination::Community, rootNamed(QStringLiteral("community")));
        screens.addRoot(AppDestination::Bookmarks, rootNamed(QStringLiteral("bookmarks")));
        screens.addRoot(AppDestination::Review, rootNamed(QStringLiteral("not this area's")));
    });
}

QString builtName(const ScreenRegistry &screens, AppDestination destination, const ScreenContext &context)
{
    std::unique_ptr<QWidget> screen(screens.buildRoot(destination, context));
    return screen ? screen->objectName() : QStringLiteral("(none)");
}

} // namespace

class TestScreenRegistry : public QObject
{
    Q_OBJECT

    Session session;
    ShellStore shell;

private Q_SLOTS:
    // A deferred area is registered the first time one of its screens is built, once; until
    // then its entries are unknown, and what it registers beyond its keys is not taken.
    void deferredAreaLoadsOnItsFirstScreen()
    {
        ScreenRegistry screens;
        int loads = 0;
        deferCommunityArea(screens, loads);
        const ScreenContext context{session, shell};
        QCOMPARE(builtName(screens, AppDestination::Home, context), QStringLiteral("(none)"));
        QCOMPARE(loads, 0);
        QVERIFY(screens.keys().roots.empty());

        QCOMPARE(builtName(screens, AppDestination::Bookmarks, context), QStringLiteral("bookmarks"));
        QCOMPARE(builtName(screens, AppDestination::Community, context), QStringLiteral("community"));
        QCOMPARE(loads, 1);
        QCOMPARE(builtName(screens, AppDestination::Review, context), QStringLiteral("(none)"));
        QCOMPARE(screens.keys().roots,
                 (std::vector<AppDestination>{AppDestination::Community, AppDestination::Bookmarks}));
    }

    // As with any two registrations of one key, the later one is kept: an entry added after an
    // area was deferred outlives that area's loading.
    void laterRegistrationOutlivesTheDeferredArea()
    {
        ScreenRegistry screens;
        int loads = 0;
        deferCommunityArea(screens, loads);
        screens.addRoot(AppDestination::Community, rootNamed(QStringLiteral("a test's own")));
        const ScreenContext context{session, shell};
        QCOMPARE(builtName(screens, AppDestination::Community, context), QStringLiteral("a test's own"));
        QCOMPARE(loads, 0);
        QCOMPARE(builtName(screens, AppDestination::Bookmarks, context), QStringLiteral("bookmarks"));
        QCOMPARE(loads, 1);
        QCOMPARE(builtName(screens, AppDestination::Community, context), QStringLiteral("a test's own"));
    }

    // An area whose library cannot be loaded registers nothing: its screens stay placeholders,
    // and it is not tried again on every build. Each kind of entry reaches its area.
    void failedAreaIsNotTriedAgain()
    {
        ScreenRegistry screens;
        int loads = 0;
        screens.addDeferredArea({.routes = {DetailRoute::Kind::Post},
                                 .sheets = {AppSheet::Notifications},
                                 .phases = {AppPhase::SignIn},
                                 .settings = true},
                                [&] { ++loads; });
        const ScreenContext context{session, shell};
        QCOMPARE(screens.sheetTitle(AppSheet::Notifications), AppSheets::placeholderTitle(AppSheet::Notifications));
        QCOMPARE(loads, 1);
        QVERIFY(!screens.buildRoute(DetailRoute::post(QStringLiteral("p1")), context));
        QVERIFY(!screens.buildSheet(AppSheet::Notifications, context));
        QVERIFY(!screens.buildPhaseScreen(AppPhase::SignIn, context));
        QVERIFY(!screens.buildSettingsScreen(context));
        QCOMPARE(loads, 1);

        // Each kind of key brings its area.
        int routeLoads = 0, phaseLoads = 0, settingsLoads = 0;
        ScreenRegistry kinds;
        kinds.addDeferredArea({.routes = {DetailRoute::Kind::Post}}, [&] { ++routeLoads; });
        kinds.addDeferredArea({.phases = {AppPhase::Onboarding}}, [&] { ++phaseLoads; });
        kinds.addDeferredArea({.settings = true}, [&] { ++settingsLoads; });
        QVERIFY(!kinds.buildRoute(DetailRoute::post(QStringLiteral("p1")), context));
        QCOMPARE(std::tuple(routeLoads, phaseLoads, settingsLoads), std::tuple(1, 0, 0));
        QVERIFY(!kinds.buildPhaseScreen(AppPhase::Onboarding, context));
        QCOMPARE(std::tuple(routeLoads, phaseLoads, settingsLoads), std::tuple(1, 1, 0));
        QVERIFY(!kinds.buildSettingsScreen(context));
        QCOMPARE(std::tuple(routeLoads, phaseLoads, settingsLoads), std::tuple(1, 1, 1));
    }
};

ORVANE_TEST_MAIN(TestScreenRegistry)
#include "tst_screenregistry.moc"
