/*
 * Measures which sidebar widgets repaint when the shell store refreshes its badge counts. The
 * dashboard answer feeds the review and deadline counts. A RenderLog attached to the shown sidebar
 * records painted and added widgets, and settle flushes pending paints before the log is read.
 * Each data row raises one of the two counts by one and expects paints only under that
 * destination's pill.
 */
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/RenderLog.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "shell/SidebarView.h"

#include <QTest>

// The badge refresh runs every few minutes whatever the student does: a refresh that brings the
// same counts draws nothing, and a changed count draws its own row only.
class TestSidebarBadges : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void refreshRepaintsOnlyWhatChanged_data()
    {
        QTest::addColumn<int>("reviewsDue");
        QTest::addColumn<int>("deadlinesOpen");
        QTest::addColumn<int>("changedRow");
        // The destination is stored as an int so the table can carry it; it is cast back to
        // AppDestination when the pill is looked up.
        QTest::newRow("reviews due") << 1 << 0 << int(AppDestination::Review);
        QTest::newRow("deadlines open") << 0 << 1 << int(AppDestination::Deadlines);
    }

    void refreshRepaintsOnlyWhatChanged()
    {
        QFETCH(int, reviewsDue);
        QFETCH(int, deadlinesOpen);
        QFETCH(int, changedRow);
        const SidebarPill *changed = nullptr;
        // Builds a dashboard body with the two counts the badges read; every other stat stays
        // fixed, so only these two can differ between answers.
        const auto dashboard = [](int reviews, int deadlines) {
            Json body = fixture("{'stats':{'courses':0,'streak_days':3},'courses':[],'deadlines':[]}");
            body["stats"]["reviews_due"] = reviews;
            body["stats"]["deadlines_open"] = deadlines;
            return body;
        };
        // untilCleared keeps answering every refresh with 4 and 2 until clearFaults, which is why
        // the second answer is set only after that clear.
        service->answer("GET", "dashboard", 200, dashboard(4, 2), {.times = StudyService::untilCleared});
        Session session;
        ShellStore shell;
        SidebarView sidebar(session, shell);
        sidebar.resize(MainSplitView::sidebarWidth, 900);
        // Shown and exposed so real paints happen for the log to record.
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        await(shell.refreshBadges());
        QCOMPARE(shell.reviewsDue(), 4);
        QCOMPARE(shell.deadlinesOpen(), 2);
        RenderLog log(&sidebar);
        // Repeats settle, clear, settle until a pass paints nothing, so startup paints are out of
        // the log before the unchanged refresh.
        QTRY_VERIFY((RenderLog::settle(), log.clear(), RenderLog::settle(), log.painted().isEmpty()));

        await(shell.refreshBadges());
        RenderLog::settle();
        QCOMPARE(log.painted(), QStringList());
        QCOMPARE(log.added(), QStringList());

        service->clearFaults();
        // With the reviews row, reviews go from 4 to 5 and deadlines stay at 2; with the deadlines
        // row, deadlines go from 2 to 3.
        service->answer("GET", "dashboard", 200, dashboard(4 + reviewsDue, 2 + deadlinesOpen),
                        {.times = StudyService::untilCleared});
        await(shell.refreshBadges());
        changed = sidebar.pill(AppDestination(changedRow));
        // Review must read 5 and Deadlines 3, the raised value for whichever row is in use.
        QCOMPARE(shell.badge(changed->item()), changed->item() == AppDestination::Review ? 5 : 3);
        QTRY_VERIFY((RenderLog::settle(), !log.paintedUnder(changed).isEmpty()));
        // Every other pill and every footer row must log no paint, and no widget may be added.
        for (const SidebarPill *row : sidebar.findChildren<SidebarPill *>()) {
            if (row != changed)
                QCOMPARE(log.paintedUnder(row), QStringList());
        }
        for (const FooterRow *row : sidebar.findChildren<FooterRow *>())
            QCOMPARE(log.paintedUnder(row), QStringList());
        QCOMPARE(log.added(), QStringList());
    }
};

ORVANE_TEST_MAIN(TestSidebarBadges)
#include "tst_sidebarbadges.moc"
