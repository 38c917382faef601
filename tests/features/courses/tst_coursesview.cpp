#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/KeyedColumn.h"
#include "design/PillToggle.h"
#include "features/courses/CourseDetailView.h"
#include "features/courses/CourseGridCard.h"
#include "features/courses/CoursesScreens.h"
#include "features/courses/CoursesStore.h"
#include "features/courses/CoursesView.h"
#include "features/courses/DashedTile.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "support/AppBus.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {
const QString subtitleOf(int count)
{
    return QStringLiteral("来自 Moodle 的 ") + QString::number(count) +
           QStringLiteral(" 门课，只同步 Teaching 模块里的 PDF / PPT / PPTX。");
}

// Whether a text on show tells a number of courses.
bool tellsACount(QWidget *view)
{
    const QStringList texts = shownTexts(view);
    return std::any_of(texts.begin(), texts.end(),
                       [](const QString &text) { return text.contains(QStringLiteral(" 门课")); });
}

int topIn(QWidget *widget, QWidget *root)
{
    return widget->mapTo(root, QPoint(0, 0)).y();
}

// The course cards on show, in the grid's order.
std::vector<CourseGridCard *> cardsOf(QWidget *view)
{
    const KeyedColumn *grid = named<KeyedColumn>(view, QStringLiteral("coursesGrid"));
    if (!grid)
        return {};
    const QList<CourseGridCard *> cards = grid->rowsAs<CourseGridCard>();
    return {cards.begin(), cards.end()};
}

// The part named `name` while a person can see it, or null.
template<class T> T *shownNamed(QWidget *root, const char *name)
{
    T *part = named<T>(root, QString::fromLatin1(name));
    return part && part->isVisibleTo(root) ? part : nullptr;
}

ErrorState *shownError(QWidget *root)
{
    const QList<ErrorState *> errors = shownOf<ErrorState>(root);
    return errors.isEmpty() ? nullptr : errors.last();
}

} // namespace

class TestCoursesView : public SignedInServiceTest
{
    Q_OBJECT

    std::size_t listRequests() { return service->requestsTo(QStringLiteral("/api/v1/courses"), "GET").size(); }

private Q_SLOTS:
    // The shell shows the seeded courses under their count; a card leaves the course page alone
    // on the stack, and the page renders the course.
    void listToCoursePageEndToEnd()
    {
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        registerCoursesScreens(screens);
        MainSplitView split(session, shell, screens);
        split.resize(1280, 900);
        shell.select(AppDestination::Courses);
        split.show();
        auto *list = qobject_cast<CoursesView *>(split.currentScreen());
        QVERIFY(list);
        QVERIFY(!tellsACount(list)); // nothing known to count before the answer
        QTRY_COMPARE(cardsOf(list).size(), std::size_t(7));
        QVERIFY(shows(list, subtitleOf(7)));
        QCOMPARE(cardsOf(list).front()->course().id, QStringLiteral("c_pharmacology"));
        QTRY_VERIFY(cardsOf(list).front()->isVisibleTo(&split));

        QTest::mouseClick(cardsOf(list)[1], Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(shell.destination(), AppDestination::Courses);
        QCOMPARE(shell.path(), std::vector<DetailRoute>{DetailRoute::course(QStringLiteral("c_medchem"))});
        QCOMPARE(split.stackDepth(), 2);
        auto *page = qobject_cast<CourseDetailView *>(split.currentScreen());
        QVERIFY(page);
        QCOMPARE(page->courseId(), QStringLiteral("c_medchem"));
        QTRY_VERIFY(shows(page, QStringLiteral("药物化学")));
        QVERIFY(shows(page, QStringLiteral("课节")));

        // Another course at the same depth is a page of its own.
        shell.setPath({DetailRoute::course(QStringLiteral("c_toxicology"))});
        auto *other = qobject_cast<CourseDetailView *>(split.currentScreen());
        QVERIFY(other && other != page);
        QCOMPARE(other->courseId(), QStringLiteral("c_toxicology"));
        QTRY_VERIFY(shows(other, QStringLiteral("药物毒理学")));
    }

    // A failed first load offers a retry, and the retry loads again; the count comes with the list.
    void failedFirstLoadRetries()
    {
        Session session;
        ShellStore shell;
        ManualSleepClock clock;
        service->fail("GET", "courses", 503);
        CoursesView view(session, shell, clock);
        view.show();
        QTRY_VERIFY(shownError(&view));
        QVERIFY(!shownError(&view)->messageLabel()->text().isEmpty());
        // The error tells of no courses: the header tells no number of them either.
        QVERIFY(!tellsACount(&view));
        QVERIFY(shownError(&view)->retryButton());
        QTest::mouseClick(shownError(&view)->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(cardsOf(&view).size(), std::size_t(7));
        QVERIFY(shows(&view, subtitleOf(7)));
        QCOMPARE(listRequests(), std::size_t(2));
        QVERIFY(!shownError(&view));
    }

    // With no courses the two tiles stand alone, the hint below them; with courses but no match,
    // the "no match" state stands above the tiles.
    void emptyListsKeepTheTiles()
    {
        Session session;
        ShellStore shell;
        ManualSleepClock clock;
        service->answer("GET", "courses", 200, {{"items", Json::array()}});
        CoursesView view(session, shell, clock);
        view.resize(1100, 900);
        view.show();
        QTRY_VERIFY(shownNamed<EmptyState>(&view, "coursesNoCourses"));
        auto *noCourses = shownNamed<EmptyState>(&view, "coursesNoCourses");
        QVERIFY(cardsOf(&view).empty());
        QVERIFY(!shownNamed<EmptyState>(&view, "coursesNoMatch"));
        auto *syncTile = shownNamed<DashedTile>(&view, "coursesSyncTile");
        QVERIFY(syncTile && shownNamed<DashedTile>(&view, "coursesAgentTile"));
        QCOMPARE(noCourses->titleLabel()->text(), QStringLiteral("还没有课程"));
        QTRY_VERIFY(topIn(noCourses, &view) > topIn(syncTile, &view));

        CoursesView matched(session, shell, clock);
        matched.resize(1100, 900);
        matched.show();
        QTRY_COMPARE(cardsOf(&matched).size(), std::size_t(7));
        matched.setSearch(QStringLiteral("no such course"));
        QVERIFY(cardsOf(&matched).empty());
        QCoreApplication::sendPostedEvents(); // the state that comes shows once its show is delivered
        auto *noMatch = shownNamed<EmptyState>(&matched, "coursesNoMatch");
        QVERIFY(noMatch);
        QVERIFY(!shownNamed<EmptyState>(&matched, "coursesNoCourses"));
        QCOMPARE(noMatch->titleLabel()->text(), QStringLiteral("没有匹配的课程"));
        auto *matchedSync = shownNamed<DashedTile>(&matched, "coursesSyncTile");
        QVERIFY(matchedSync && shownNamed<DashedTile>(&matched, "coursesAgentTile"));
        QTRY_VERIFY(topIn(noMatch, &matched) < topIn(matchedSync, &matched));
        QVERIFY(shows(&matched, subtitleOf(7))); // every course counts

        matched.setSearch(QString());
        matched.setFilter(CourseListFilter::Fresh);
        QCOMPARE(cardsOf(&matched).size(), std::size_t(5)); // pending courseware in five courses
    }

    // A click on a pill turns it on, the others off, and shows the courses of its filter.
    void filterPillsByClick_data()
    {
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("进行中") << "进行中" << QStringList{"c_a", "c_c"};
        QTest::newRow("有新课件") << "有新课件" << QStringList{"c_a"};
        QTest::newRow("已完成") << "已完成" << QStringList{"c_b"};
        QTest::newRow("全部") << "全部" << QStringList{"c_a", "c_b", "c_c"};
    }

    void filterPillsByClick()
    {
        QFETCH(QString, pill);
        QFETCH(QStringList, shown);
        const auto course = [](const char *id, int progress) {
            return Json{{"id", id}, {"name", id}, {"code", id}, {"progress", progress}};
        };
        Json underWay = course("c_a", 40);
        underWay["pending_count"] = 2;
        service->answer("GET", "courses", 200,
                        {{"items", Json::array({underWay, course("c_b", 100), course("c_c", 0)})}},
                        {.times = StudyService::untilCleared});
        Session session;
        ShellStore shell;
        ManualSleepClock clock;
        CoursesView view(session, shell, clock);
        view.resize(1100, 900);
        view.show();
        QTRY_COMPARE(cardsOf(&view).size(), std::size_t(3));
        // Another pill first, so that the click under test always changes the filter.
        QTest::mouseClick(shownWith<PillToggle>(&view, pill == QStringLiteral("已完成") ? QStringLiteral("进行中")
                                                                                        : QStringLiteral("已完成")),
                          Qt::LeftButton);

        auto *target = shownWith<PillToggle>(&view, pill);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QStringList ids;
        for (CourseGridCard *card : cardsOf(&view))
            ids << card->course().id;
        QCOMPARE(ids, shown);
        QStringList on;
        for (PillToggle *each : shownOf<PillToggle>(&view)) {
            if (each->isOn())
                on << each->text();
        }
        QCOMPARE(on, QStringList{pill});
    }

    // A course's name reaches its card's tooltip as written: markup in it stays text.
    void courseNameStaysLiteralInItsTooltip()
    {
        Session session;
        ShellStore shell;
        ManualSleepClock clock;
        service->answer(
            "GET", "courses", 200,
            {{"items", Json::array({{{"id", "c_x"}, {"name", "<b>x</b>"}, {"code", "X1"}, {"progress", 0}}})}});
        CoursesView view(session, shell, clock);
        view.show();
        QTRY_COMPARE(cardsOf(&view).size(), std::size_t(1));
        QCOMPARE(toolTipText(cardsOf(&view).front()), QStringLiteral("进入 <b>x</b>"));
    }

    // The first tile asks the shell for a Moodle sync; the sync that starts reloads the list. The
    // second tile pushes the workspace without a courseware.
    void tilesSyncAndOpenTheWorkspace()
    {
        Session session;
        await(session.bootstrap());
        ShellStore shell;
        ManualSleepClock clock;
        CoursesView view(session, shell, clock);
        view.show();
        QTRY_COMPARE(cardsOf(&view).size(), std::size_t(7));
        service->clearLog();
        child<DashedTile>(&view, QStringLiteral("coursesSyncTile"))->click();
        QTRY_COMPARE(service->requestsTo(QStringLiteral("/integrations/moodle/sync"), "POST").size(), std::size_t(1));
        QTRY_COMPARE(listRequests(), std::size_t(1));

        shell.setPath({DetailRoute::course(QStringLiteral("c_pharmacology"))});
        child<DashedTile>(&view, QStringLiteral("coursesAgentTile"))->click();
        QCOMPARE(shell.path(), (std::vector<DetailRoute>{DetailRoute::course(QStringLiteral("c_pharmacology")),
                                                         DetailRoute::courseAgent(std::nullopt)}));
    }

    // A sync started anywhere reloads the list once; "正在刷新…" shows only while it runs.
    void syncStartedReloads()
    {
        Session session;
        ShellStore shell;
        ManualSleepClock clock;
        CoursesView view(session, shell, clock);
        view.show();
        QTRY_COMPARE(cardsOf(&view).size(), std::size_t(7));
        QVERIFY(!shownNamed<QWidget>(&view, "coursesRefreshing"));
        service->clearLog();
        service->hold("GET", "courses", "reload");
        Q_EMIT AppBus::instance().moodleSyncStarted();
        QVERIFY(view.store().refreshing());
        QVERIFY(shownNamed<QWidget>(&view, "coursesRefreshing"));
        QVERIFY(shows(&view, QStringLiteral("正在刷新…")));
        const std::vector<CourseGridCard *> cards = cardsOf(&view);
        const QList<QPointer<CourseGridCard>> kept(cards.begin(), cards.end());
        QCOMPARE(cards.size(), std::size_t(7)); // the cards stay while it runs
        QTRY_COMPARE(service->heldCount("reload"), 1);
        QCOMPARE(cardsOf(&view), cards);
        QVERIFY(shows(&view, QStringLiteral("正在刷新…")));
        service->release("reload");
        QTRY_VERIFY(!view.store().refreshing());
        QVERIFY(!shownNamed<QWidget>(&view, "coursesRefreshing"));
        // and after it: the same list keeps the same cards, and with them hover and focus
        QVERIFY(std::all_of(kept.begin(), kept.end(), [](const auto &card) { return !card.isNull(); }));
        QCOMPARE(cardsOf(&view), cards);
        QCOMPARE(listRequests(), std::size_t(1));
    }

    // The screen's loop runs while it is shown and stops when it is covered.
    void loopFollowsVisibility()
    {
        Session session;
        ShellStore shell;
        ManualSleepClock clock;
        CoursesView view(session, shell, clock);
        view.show();
        QTRY_VERIFY(clock.isSleeping());
        view.hide();
        QTRY_VERIFY(!clock.isSleeping());
        QVERIFY(!view.store().isRunning());
        service->clearLog();
        view.show();
        QTRY_VERIFY(clock.isSleeping());
        QCOMPARE(listRequests(), std::size_t(0)); // a list is on show: no load at once
    }
};

ORVANE_TEST_MAIN(TestCoursesView)
#include "tst_coursesview.moc"
