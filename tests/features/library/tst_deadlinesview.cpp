/*
 * Drives DeadlinesView as a user would against the seeded study service. Tests click change
 * buttons, filter toggles and the refresh controls, then check row keys, tags, toasts, the
 * requests sent and the dashboard badge refreshes. Widgets are found by object name through the
 * helpers in the anonymous namespace, so those names are what these tests rely on in the view.
 * Each test gets a fresh clock, a bootstrapped Session, a ShellStore and a cleared request log.
 * Reduced motion is on for the whole case, except while `listEasesOut` sets it from its data.
 */
#include "app/ReduceMotion.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/AnimationClock.h"
#include "common/Await.h"
#include "common/Legibility.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/KeyedColumn.h"
#include "design/LoadingState.h"
#include "design/OrganicMotion.h"
#include "design/PillButton.h"
#include "design/PillToggle.h"
#include "design/RoundIconButton.h"
#include "design/Tag.h"
#include "features/library/DeadlineRow.h"
#include "features/library/DeadlinesView.h"
#include "features/library/LibraryScreens.h"
#include "features/library/LibraryTestSupport.h"
#include "network/Session.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

// The seeded open deadlines, in the order the list shows them; several tests compare `rowIds`
// against this.
const QStringList openIds{labReport, prelab, QStringLiteral("dl_analysis_quiz5"),
                          QStringLiteral("dl_pharmaceutics_design"), QStringLiteral("dl_pharm_midterm")};

// Reads the keys of the KeyedColumn named "deadlinesList". When no such column exists, it yields
// an empty list instead of failing, which the error-state check relies on.
QStringList rowIds(QWidget *view)
{
    KeyedColumn *list = named<KeyedColumn>(view, QStringLiteral("deadlinesList"));
    return list ? list->keys() : QStringList();
}

// Searches every DeadlineRow named "deadlineRow" by its deadline's id. It aborts the run with
// qFatal if none matches, so callers never need a null check.
DeadlineRow *rowOf(QWidget *view, const QString &id)
{
    for (DeadlineRow *row : view->findChildren<DeadlineRow *>(QStringLiteral("deadlineRow"))) {
        if (row->deadline().id == id)
            return row;
    }
    qFatal("no row of %s", qPrintable(id));
}

PillButton *changeButton(QWidget *view, const QString &id)
{
    return child<PillButton>(rowOf(view, id), QStringLiteral("deadlineChangeButton"));
}

// Toggles are named "deadlinesFilter_" plus the raw filter value; for example, "completed" gives
// "deadlinesFilter_completed".
void pickFilter(QWidget *view, const QString &raw)
{
    QTest::mouseClick(child<PillToggle>(view, QStringLiteral("deadlinesFilter_") + raw), Qt::LeftButton);
}

} // namespace

class TestDeadlinesView : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<Session> session;
    std::unique_ptr<ShellStore> shell;
    std::unique_ptr<ManualSleepClock> clock;
    // URLs handed to `openUrl` by the desktop URL handler.
    QList<QUrl> opened;

    // Every GET to the list path; `changes` counts PATCHes on personal-state paths;
    // `badgeRefreshes` counts dashboard GETs. The tests expect one refresh after each accepted
    // change.
    std::vector<Json> loads() { return service->requestsTo(QStringLiteral("/api/v1/deadlines"), "GET"); }
    std::size_t changes() { return service->requestsTo(QStringLiteral("/personal-state"), "PATCH").size(); }
    std::size_t badgeRefreshes() { return service->requestCount("GET", "dashboard"); }

    // Shown, with its first list on show.
    std::unique_ptr<DeadlinesView> shownView()
    {
        auto view = std::make_unique<DeadlinesView>(*session, *shell, *clock);
        view->resize(1280, 900);
        view->show();
        // The lambda gives QVERIFY and QTRY_VERIFY a void function to return from on failure,
        // since this function returns a pointer.
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
            // Neither idle nor loading means the first load has ended: loaded, empty or failed.
            QTRY_VERIFY(!view->store().state().isLoading() && !view->store().state().isIdle());
        }();
        return view;
    }

    void setUpCase() override { ReduceMotion::setOn(true); }

    void setUpTest() override
    {
        clock = std::make_unique<ManualSleepClock>();
        session = std::make_unique<Session>();
        shell = std::make_unique<ShellStore>();
        // The session must finish bootstrapping before a view uses it.
        await(session->bootstrap());
        opened.clear();
        // Clears the log so bootstrap requests don't count in `loads` or `badgeRefreshes`.
        service->clearLog();
    }

    void tearDownTest() override
    {
        // Destroys objects queued with deleteLater while the shell and session they may use still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
        session.reset();
    }

public Q_SLOTS:
    // A public slot, so `QDesktopServices::setUrlHandler` can invoke it by the name "openUrl".
    void openUrl(const QUrl &url) { opened << url; }

private Q_SLOTS:
    // From the shell's registry: the seeded open deadlines, a done-mark, the done list, the way
    // back, and the dismissed one under "全部".
    void markDoneAndRestoreEndToEnd()
    {
        ToastLog toasts(shell->toasts());
        ScreenRegistry screens;
        registerLibraryScreens(screens);
        // Builds the screen the way the app does, through the registry; the qobject_cast checks
        // that the root really is a DeadlinesView.
        std::unique_ptr<QWidget> built(screens.buildRoot(AppDestination::Deadlines, ScreenContext{*session, *shell}));
        auto *view = qobject_cast<DeadlinesView *>(built.get());
        QVERIFY(view);
        view->resize(1280, 900);
        view->show();
        QTRY_COMPARE(rowIds(view), openIds);
        QCOMPARE(QString::fromStdString(loads()[0].value("query", std::string())),
                 QStringLiteral("personal_state=open"));
        // The seeded lab report's time has passed, so its tag reads overdue, while the prelab's
        // tag reads to-do.
        QCOMPARE(child<Tag>(rowOf(view, labReport), QStringLiteral("deadlineTag"))->text(), QStringLiteral("已逾期"));
        QCOMPARE(child<Tag>(rowOf(view, prelab), QStringLiteral("deadlineTag"))->text(), QStringLiteral("待完成"));
        VERIFY_LEGIBLE(view);

        QTest::mouseClick(changeButton(view, prelab), Qt::LeftButton);
        // The row leaves the open list optimistically, before any answer arrives.
        QVERIFY(!rowIds(view).contains(prelab)); // at once, before the service answers
        QTRY_VERIFY(view->store().updatingIDs().isEmpty());
        const std::vector<Json> sent = service->requestsTo(QStringLiteral("/deadlines/") + prelab + "/personal-state");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(sent[0].value("method", std::string())), QStringLiteral("PATCH"));
        QCOMPARE(QString::fromStdString(jsonText(StudyService::bodyOf(sent[0]))),
                 QStringLiteral(R"({"personal_state":"completed"})"));
        QCOMPARE(toasts.texts(), std::vector<QString>{QStringLiteral("已标记为完成")});
        // An accepted change refreshes the badges exactly once.
        QTRY_COMPARE(badgeRefreshes(), std::size_t(1));
        QVERIFY(!rowIds(view).contains(prelab));

        pickFilter(view, QStringLiteral("completed"));
        // Switching the filter shows the loading text at once, in place of the old list.
        QVERIFY(visibleTexts(view).contains(QStringLiteral("正在读取 Deadline…")));
        QTRY_VERIFY(rowIds(view).contains(prelab));
        // Under "completed", the change button offers a restore to to-do.
        QCOMPARE(changeButton(view, prelab)->title(), QStringLiteral("恢复为待办"));
        QTest::mouseClick(changeButton(view, prelab), Qt::LeftButton);
        QVERIFY(!rowIds(view).contains(prelab));
        QTRY_COMPARE(toasts.last(), std::optional(QStringLiteral("已恢复为待办")));

        pickFilter(view, QStringLiteral("all"));
        QTRY_VERIFY(rowIds(view).contains(QStringLiteral("dl_biochem_reading")));
        QCOMPARE(QString::fromStdString(loads().back().value("query", std::string())),
                 QStringLiteral("personal_state=all"));
        DeadlineRow *dismissed = rowOf(view, QStringLiteral("dl_biochem_reading"));
        QCOMPARE(child<Tag>(dismissed, QStringLiteral("deadlineTag"))->text(), QStringLiteral("已忽略"));
        QCOMPARE(changeButton(view, QStringLiteral("dl_biochem_reading"))->title(), QStringLiteral("恢复为待办"));
        VERIFY_LEGIBLE(view);

        // The filter on show again sends nothing.
        const std::size_t before = loads().size();
        // Picking the filter already on show must send no request and keep the rows.
        pickFilter(view, QStringLiteral("all"));
        QCOMPARE(loads().size(), before);
        QVERIFY(!rowIds(view).isEmpty());
    }

    // Ctrl+R and the header's button reload over the list; a failed reload shows the failure.
    void refreshKeepsTheListUntilItsAnswer()
    {
        std::unique_ptr<DeadlinesView> view = shownView();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        auto *button = child<RoundIconButton>(view.get(), QStringLiteral("deadlinesRefreshButton"));
        QCOMPARE(button->toolTip(), QStringLiteral("刷新（Ctrl+R）"));
        QCOMPARE(view->refreshAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));

        // Clears the log so the first load isn't counted; the reload must be the single GET.
        service->clearLog();
        service->hold("GET", "deadlines", "reload");
        QSignalSpy changed(&view->store(), &DeadlinesStore::changed);
        // With the answer held, the list stays on show: no loading widget and no `changed` signal
        // until the answer arrives.
        QTest::keyClick(view.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(service->heldCount("reload"), 1);
        QCOMPARE(loads().size(), std::size_t(1));
        QCOMPARE(rowIds(view.get()), openIds);
        QVERIFY(!named<LoadingState>(view.get(), QStringLiteral("deadlinesLoading")));
        QCOMPARE(changed.count(), 0);
        service->release("reload");
        // The released answer causes exactly one `changed` emission.
        QTRY_COMPARE(changed.count(), 1); // the answer
        QCOMPARE(rowIds(view.get()), openIds);

        // A 503 that isn't held: the error state replaces the list and shows the store's message,
        // and its retry button reloads the open list.
        service->fail("GET", "deadlines", 503);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(named<ErrorState>(view.get(), QStringLiteral("deadlinesError")));
        auto *error = child<ErrorState>(view.get(), QStringLiteral("deadlinesError"));
        QCOMPARE(error->messageLabel()->text(), view->store().state().message());
        QVERIFY(rowIds(view.get()).isEmpty());
        QVERIFY(error->retryButton());
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(rowIds(view.get()), openIds);
    }

    void emptyTexts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("detail");
        QTest::newRow("open") << "open"
                              << "没有待完成的 Deadline。";
        QTest::newRow("completed") << "completed"
                                   << "还没有标记为完成的条目。";
        QTest::newRow("all") << "all"
                             << "Moodle 还没有同步任何作业或截止日期。";
    }

    void emptyTexts()
    {
        QFETCH(QString, filter);
        QFETCH(QString, detail);
        // `untilCleared` keeps every load empty, including the one after a filter switch.
        service->answer("GET", "deadlines", 200, fixture("{'items':[]}"), {.times = StudyService::untilCleared});
        std::unique_ptr<DeadlinesView> view = shownView();
        // The open filter shows by default; the others must be picked and loaded first.
        if (filter != QStringLiteral("open")) {
            pickFilter(view.get(), filter);
            QTRY_VERIFY(view->store().state().isLoaded());
        }
        auto *empty = child<EmptyState>(view.get(), QStringLiteral("deadlinesEmpty"));
        QCOMPARE(empty->titleLabel()->text(), QStringLiteral("这里是空的"));
        QCOMPARE(empty->detailLabel()->text(), detail);
        QVERIFY(empty->width() <= 520);
        VERIFY_LEGIBLE(view.get());
    }

    // Under "全部" the row stays while its change runs: dimmed, its button busy, and a second
    // press sends nothing.
    void rowWhileItsChangeRuns()
    {
        std::unique_ptr<DeadlinesView> view = shownView();
        pickFilter(view.get(), QStringLiteral("all"));
        QTRY_VERIFY(rowIds(view.get()).contains(prelab));
        const QStringList before = rowIds(view.get());
        // Holds the PATCH so the row can be inspected while its change runs.
        service->hold("PATCH", "deadlines/*", "change");

        QTest::mouseClick(changeButton(view.get(), prelab), Qt::LeftButton);
        QCOMPARE(rowIds(view.get()), before);
        DeadlineRow *row = rowOf(view.get(), prelab);
        auto *dimmer = qobject_cast<QGraphicsOpacityEffect *>(row->graphicsEffect());
        QVERIFY(dimmer->isEnabled());
        // The dim level must equal `DeadlineRow::updatingOpacity`.
        QCOMPARE(dimmer->opacity(), DeadlineRow::updatingOpacity);
        QVERIFY(changeButton(view.get(), prelab)->isLoading());
        // A second press while busy: `heldCount` of 1 here and `changes` of 1 below prove only one
        // PATCH went out.
        QTest::mouseClick(changeButton(view.get(), prelab), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount("change"), 1);
        QVERIFY(changeButton(view.get(), prelab)->isLoading());
        service->release("change");

        QTRY_VERIFY(view->store().updatingIDs().isEmpty());
        QCOMPARE(changes(), std::size_t(1));
        QCOMPARE(rowIds(view.get()), before);
        // Once the change ends, the dimming is off and the tag shows the new state.
        QVERIFY(!rowOf(view.get(), prelab)->graphicsEffect()->isEnabled());
        QCOMPARE(child<Tag>(rowOf(view.get(), prelab), QStringLiteral("deadlineTag"))->text(),
                 QStringLiteral("已完成"));
    }

    // A change clicked just before the screen goes still ends: the service hears it, the toast
    // and the badges follow, and nothing runs on what went with the screen.
    void changeOutlivesTheScreen()
    {
        ToastLog toasts(shell->toasts());
        std::unique_ptr<DeadlinesView> view = shownView();
        service->clearLog();
        service->hold("PATCH", "deadlines/*", "change");
        QTest::mouseClick(changeButton(view.get(), prelab), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount("change"), 1);
        QCOMPARE(changes(), std::size_t(1));
        QVERIFY(toasts.texts().empty()); // still on its way
        // The view is destroyed and deferred deletes are flushed before the held answer is
        // released, so the answer arrives with no screen.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        service->release("change");

        QTRY_COMPARE(toasts.last(), std::optional(QStringLiteral("已标记为完成")));
        QTRY_COMPARE(badgeRefreshes(), std::size_t(1));
        // The log was cleared after the first load, so any GET here would be a reload triggered
        // after the screen went.
        QVERIFY(loads().empty()); // nothing reloads a list nobody shows
    }

    // The Moodle button hands its address to the desktop, and only http(s) addresses get one.
    void moodleLinkOpensInTheBrowser()
    {
        // Routes https URLs to `openUrl`; the handler is unset right after the click so later
        // tests keep the default handler.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        std::unique_ptr<DeadlinesView> view = shownView();
        auto *link = child<PillButton>(rowOf(view.get(), labReport), QStringLiteral("deadlineMoodleButton"));
        QTest::mouseClick(link, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // The expected address ends in the row's deadline id.
        QCOMPARE(opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://moodle.fengda.edu.cn/mod/assign/view.php?id=") + labReport)});
    }

    // Rows leaving the list ease its height out, unless motion is reduced.
    void listEasesOut_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }

    void listEasesOut()
    {
        QFETCH(bool, reduced);
        AnimationClock animations;
        ReduceMotion::setOn(reduced);
        std::unique_ptr<DeadlinesView> view = shownView();
        auto *motion = child<QVariantAnimation>(view.get(), QStringLiteral("deadlinesListMotion"));
        // The first rows appear without the height motion.
        QCOMPARE(motion->state(), QAbstractAnimation::Stopped); // the first rows simply appear

        QTest::mouseClick(changeButton(view.get(), prelab), Qt::LeftButton);
        // Removing a row starts the motion only when motion isn't reduced; easing and duration are
        // checked in both cases.
        QCOMPARE(motion->state(), reduced ? QAbstractAnimation::Stopped : QAbstractAnimation::Running);
        QCOMPARE(motion->easingCurve(), OrganicMotion::easeOut());
        QCOMPARE(motion->duration(), DeadlinesView::listMotionMs);
        // After settling, the motion must have stopped in either case.
        animations.settle();
        QCOMPARE(motion->state(), QAbstractAnimation::Stopped);
        QTRY_VERIFY(view->store().updatingIDs().isEmpty());
        // Restores the case-wide reduced motion before the legibility check and the next test.
        ReduceMotion::setOn(true);
        VERIFY_LEGIBLE(view.get());
    }
};

ORVANE_TEST_MAIN(TestDeadlinesView)
#include "tst_deadlinesview.moc"
