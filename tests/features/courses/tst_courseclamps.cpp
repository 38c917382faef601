/*
 * Checks that a long course name on a course grid card, and a long stage line on a course detail
 * page, are each cut to two drawn lines, while a short name is drawn unchanged. Each test has the
 * signed-in test service answer the page's GET with fixed JSON, builds the real view with a manual
 * sleep clock and shows it at a fixed size. It then waits until the widget holding the full text
 * has a width before checking the drawn lines, because wrapping depends on that width.
 */
#include "app/ShellStore.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "features/courses/CourseDetailView.h"
#include "features/courses/CourseGridCard.h"
#include "features/courses/CoursesView.h"
#include "network/Session.h"

#include <QFontMetricsF>
#include <QTest>
#include <QtMath>

namespace {

// A course name as Moodle gives it, three lines and more on a card.
const QString longCourseName = QStringLiteral(
    "药物化学（Medicinal Chemistry）2025–2026 学年第二学期 · 药学院 2023 级药学 1–4 班 · 理论课与实验课");

} // namespace

class TestCourseClamps : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // A course card gives the name two lines: a longer one ends in an ellipsis at the second
    // line's end, a short one shows as it is.
    void courseCardNameKeepsToTwoWholeLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("needs three lines") << longCourseName;
        QTest::newRow("one line") << QStringLiteral("药物分析");
    }
    void courseCardNameKeepsToTwoWholeLines()
    {
        QFETCH(QString, name);
        // The answer repeats until cleared, so any repeated fetch by the view gets the same course
        // instead of an unanswered request.
        service->answer(
            "GET", "courses", 200,
            {{"items",
              Json::array({{{"id", "c_long"}, {"name", name.toStdString()}, {"code", "PHAR302"}, {"progress", 20}}})}},
            {.times = StudyService::untilCleared});
        Session session;
        ShellStore shell;
        ManualSleepClock clock;
        CoursesView view(session, shell, clock);
        // A fixed size fixes the card width, so the long name wraps to more than two lines on
        // every run.
        view.resize(1180, 900);
        view.show();
        // The courses arrive asynchronously, so the test retries until a card is shown.
        QTRY_VERIFY(!shownOf<CourseGridCard>(&view).isEmpty());
        CourseGridCard *card = shownOf<CourseGridCard>(&view).front();
        // A widget without a width has not been laid out yet, and its line breaks would not match
        // what is drawn.
        QTRY_VERIFY(textHolding(card, name) && textHolding(card, name)->width() > 0);
        QWidget *shown = textHolding(card, name);
        // The short row must draw as one line holding the whole name, so the clamp and tooltip
        // checks apply only to the long name.
        if (name != longCourseName) {
            QCOMPARE(drawnLines(shown), QStringList{name});
            return;
        }
        checkClamped(shown, name, 2);
        // The card keeps the whole name for the pointer and a screen reader.
        QCOMPARE(toolTipText(card), QStringLiteral("进入 ") + name);
        QVERIFY(card->accessibleName().startsWith(name));
    }

    // The generation card's stage line keeps to two lines.
    void generationStageKeepsToTwoWholeLines()
    {
        // The chapter title is added to the long name so that the stage line surely needs more
        // than two lines.
        const QString title = longCourseName + QStringLiteral(" · 第三章 药物性肝损伤的类型、机制与监测指标");
        service->answer("GET", "courses/c_pharmacology/generation-status", 200,
                        Json{{"state", "running"},
                             {"total", 5},
                             {"published", 2},
                             {"running", 1},
                             {"failed", 0},
                             {"remaining", 3},
                             {"queued", 0},
                             {"not_queued", 0},
                             {"overall_progress", 40},
                             {"current",
                              {{"id", "g1"},
                               {"state", "running"},
                               {"current_stage", "lesson_write"},
                               {"progress", 40},
                               {"title", title.toStdString()}}}},
                        {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        CourseDetailView page(QStringLiteral("c_pharmacology"), shell, clock);
        page.resize(1280, 1000);
        page.show();
        // The view is expected to show the "lesson_write" stage as this label, followed by the
        // current unit's title.
        const QString stage = QStringLiteral("撰写课程正文 · ") + title;
        QTRY_VERIFY(textHolding(&page, stage) && textHolding(&page, stage)->width() > 0);
        checkClamped(textHolding(&page, stage), stage, 2);
    }
};

ORVANE_TEST_MAIN(TestCourseClamps)
#include "tst_courseclamps.moc"
