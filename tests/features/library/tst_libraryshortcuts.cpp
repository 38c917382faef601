/*
 * Checks, in a shown main window, that the library screens' Ctrl shortcuts still act after a mouse
 * click on a sidebar pill has moved the focus onto it. Each data row gives a destination, a key
 * and the list path that screen loads from. The test waits for the screen's first GET, clicks the
 * pill and presses Ctrl with the key. It then expects either a second GET to the same path or, for
 * Ctrl+U, a visible upload sheet.
 */
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/library/LibraryScreens.h"
#include "features/library/ResourcesView.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "shell/SidebarView.h"

#include <QApplication>
#include <QTest>

// The library's keys in the main window, as a student reaches them: a click on the sidebar
// leaves the focus on its pill, outside the screen the keys belong to.
class TestLibraryShortcuts : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void keysActAfterASidebarClick_data()
    {
        QTest::addColumn<AppDestination>("destination");
        QTest::addColumn<int>("key");
        // Every row uses this path as the first-load check, including the Ctrl+U row, which never
        // expects a second request.
        QTest::addColumn<QString>("list"); // the path the screen loads from
        QTest::newRow("deadlines, Ctrl+R reloads")
            << AppDestination::Deadlines << int(Qt::Key_R) << "/api/v1/deadlines";
        QTest::newRow("notebooks, Ctrl+R reloads")
            << AppDestination::Notebooks << int(Qt::Key_R) << "/api/v1/notebooks";
        QTest::newRow("resources, Ctrl+R reloads")
            << AppDestination::Resources << int(Qt::Key_R) << "/api/v1/resources";
        QTest::newRow("resources, Ctrl+U opens the upload")
            << AppDestination::Resources << int(Qt::Key_U) << "/api/v1/resources";
    }
    void keysActAfterASidebarClick()
    {
        QFETCH(AppDestination, destination);
        QFETCH(int, key);
        QFETCH(QString, list);
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        registerLibraryScreens(screens);
        MainSplitView split(session, shell, screens);
        split.resize(1360, 900);
        // Selecting before showing lets the screen load as it appears; that first GET, counted as
        // one, is the baseline a reload must raise to two.
        shell.select(destination);
        split.show();
        split.activateWindow();
        // The test waits for the window to become active before it clicks or presses any key.
        QTRY_VERIFY(split.isActiveWindow());
        QTRY_COMPARE(service->requestsTo(list, "GET").size(), std::size_t(1));

        QWidget *pill = split.sidebar()->pill(destination);
        QTest::mouseClick(pill, Qt::LeftButton);
        // This confirms the premise of the test: the key press starts from the pill, outside the
        // screen that owns the shortcut.
        QCOMPARE(QApplication::focusWidget(), pill);
        QTest::keyClick(pill, Qt::Key(key), Qt::ControlModifier);
        // Ctrl+U sends no new request to the list, so its success is the shown upload sheet rather
        // than a second GET.
        if (key == Qt::Key_U) {
            auto *resources = qobject_cast<ResourcesView *>(split.currentScreen());
            QVERIFY(resources);
            QTRY_VERIFY(resources->uploadSheet() && resources->uploadSheet()->isVisible());
        } else {
            QTRY_COMPARE(service->requestsTo(list, "GET").size(), std::size_t(2));
        }
    }
};

ORVANE_TEST_MAIN(TestLibraryShortcuts)
#include "tst_libraryshortcuts.moc"
