#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/ProcessMaps.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "network/Session.h"
#include "shell/AreaScreens.h"
#include "shell/MainSplitView.h"
#include "shell/MainWindow.h"
#include "shell/PlaceholderScreen.h"
#include "shell/RootView.h"

#include <QTest>

#include <algorithm>

namespace {

QString libraryOf(const QString &area)
{
    return QStringLiteral("/liborvane_%1.so").arg(area);
}

QStringList areasMapped()
{
    QStringList mapped;
    for (const auto &area : AreaScreens::areas()) {
        if (isMapped(libraryOf(area.name)))
            mapped << area.name;
    }
    return mapped;
}

template<typename Key> std::vector<Key> sorted(std::vector<Key> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

ScreenRegistry::Keys sorted(const ScreenRegistry::Keys &keys)
{
    return {sorted(keys.roots), sorted(keys.routes), sorted(keys.sheets), sorted(keys.phases), keys.settings};
}

} // namespace

// The window as the app starts it, in an executable that links no area: each area's library is
// loaded from beside the shell's when one of its screens is first built.
class TestAreaLoading : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // A start on the home page loads the home area and no other; the first visit to a
    // destination loads its area, and what it builds is the area's screen, not a placeholder.
    void startLoadsOnlyTheHomeArea()
    {
        QCOMPARE(areasMapped(), QStringList());
        ScreenRegistry screens;
        registerAreaScreens(screens);
        Session session;
        ShellStore shell;
        MainWindow window(session, shell, screens);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.rootView()->splitView(), 20000);
        MainSplitView *split = window.rootView()->splitView();
        QTRY_VERIFY(split->currentScreen());
        QCOMPARE(areasMapped(), QStringList{QStringLiteral("home")});
        QVERIFY(!qobject_cast<PlaceholderScreen *>(split->currentScreen()));

        shell.select(AppDestination::Community);
        QCOMPARE(areasMapped(), (QStringList{QStringLiteral("home"), QStringLiteral("community")}));
        QVERIFY(!qobject_cast<PlaceholderScreen *>(split->currentScreen()));
        QCOMPARE(split->currentScreen()->metaObject()->className(), "CommunityView");
    }

    // The table names, for each area, what its library registers: no more (an entry the table
    // leaves out would never load its area) and no less (a key the area lost would load it for
    // nothing and show a placeholder).
    void eachAreaRegistersWhatTheTableSays()
    {
        for (const auto &area : AreaScreens::areas()) {
            ScreenRegistry screens;
            QString error;
            QVERIFY2(AreaScreens::load(area.name, screens, &error),
                     qPrintable(QStringLiteral("%1: %2").arg(area.name, error)));
            QVERIFY2(sorted(screens.keys()) == sorted(area.keys), qPrintable(area.name));
        }
    }

    void missingAreaLibraryIsReported()
    {
        ScreenRegistry screens;
        QString error;
        QVERIFY(!AreaScreens::load(QStringLiteral("no-such-area"), screens, &error));
        QVERIFY2(error.contains(QStringLiteral("liborvane_no-such-area.so")), qPrintable(error));
        QVERIFY(screens.keys() == ScreenRegistry::Keys{});
    }
};

ORVANE_TEST_MAIN(TestAreaLoading)
#include "tst_arealoading.moc"
