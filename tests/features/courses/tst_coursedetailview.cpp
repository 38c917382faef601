/*
 * Drives CourseDetailView against a scripted StudyService: each case queues answers or failures
 * for the course, generation-status and courseware requests, then builds a ShellStore and a
 * ManualSleepClock and opens the page. The page's CourseDetailStore loads the course and runs a
 * generation monitor that reads the status and then sleeps on the clock between polls, so a case
 * gets a later poll only by advancing the clock by CourseDetailStore::pollInterval. Checks read
 * widgets that are on show, found by object name or type, along with the store's state,
 * accessibility text and the ShellStore route path after clicks.
 */
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/Baselines.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OutlineRow.h"
#include "design/PillButton.h"
#include "design/text/ClampedText.h"
#include "design/text/SelectableText.h"
#include "features/courses/CourseDetailStore.h"
#include "features/courses/CourseDetailView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The course id most cases open; courseBody answers carry this same id, so a scripted answer
// matches the page's own request.
const QString pharmacology = QStringLiteral("c_pharmacology");

// A course answer of the service, with the fields a case sets.
Json courseBody(const Json &extra)
{
    // Default fields of a course answer. Each key in extra is then assigned over them, so extra
    // {"progress": 5} yields progress 5 with id, name and code kept, and new keys such as lessons
    // are simply added.
    Json body{{"id", "c_pharmacology"}, {"name", "药理学"}, {"code", "PHAR301"}, {"progress", 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body[it.key()] = it.value();
    return body;
}

// One lesson of the pharmacology course, titled from its id. With no progress the key is left out
// entirely, which the catalogue cases expect to read as not started and not done.
Json lessonBody(const std::string &id, std::optional<int> progress)
{
    Json lesson{{"id", id}, {"course_id", "c_pharmacology"}, {"title", "第 " + id + " 课"}};
    if (progress)
        lesson["progress"] = *progress;
    return lesson;
}

// A status answer with remaining derived as total minus published: statusBody("running", 3, 1)
// gives published 1 and remaining 2. Running, queued and not_queued are fixed at 0 and
// overall_progress at 30, so a case that needs other values edits the result.
Json statusBody(const std::string &state, int total, int published, int failed = 0)
{
    return Json{{"state", state}, {"total", total},   {"published", published},
                {"running", 0},   {"failed", failed}, {"remaining", total - published},
                {"queued", 0},    {"not_queued", 0},  {"overall_progress", 30}};
}

// Returns the first descendant with this object name that would be visible with root shown,
// skipping hidden widgets of the same name. nullptr therefore means no such part is on show, which
// the rail cases compare against.
QWidget *namedIn(QWidget *root, const char *name)
{
    for (QWidget *widget : root->findChildren<QWidget *>(QString::fromLatin1(name))) {
        if (widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

} // namespace

// Every case scripts the shared service, and each case builds its own shell and clock, so no route
// or clock time carries over between cases.
class TestCourseDetailView : public SignedInServiceTest
{
    Q_OBJECT

    // A page shown with its first load applied and its first status received.
    std::unique_ptr<CourseDetailView> openPage(ShellStore &shell, ManualSleepClock &clock,
                                               const QString &id = pharmacology)
    {
        auto page = std::make_unique<CourseDetailView>(id, shell, clock);
        page->resize(1280, 1000);
        page->show();
        const QString statusSuffix = QStringLiteral("/courses/") + id + QStringLiteral("/generation-status");
        // QTRY_VERIFY returns from the enclosing function when it fails, which a function
        // returning a unique_ptr cannot do, so each wait runs inside a void lambda. The first wait
        // ensures the monitor has asked for a status at least once.
        [&] { QTRY_VERIFY(!service->requestsTo(statusSuffix).empty()); }();
        // Any one of three signs ends the first status round: a status has been stored, the page's
        // task is no longer running, or the monitor sleeps on the clock waiting for its next poll.
        [&] { QTRY_VERIFY(page->store().generation() || !page->isTaskRunning() || clock.isSleeping()); }();
        // Parts added to a page on screen show once the show their layout posted is delivered.
        QCoreApplication::sendPostedEvents();
        return page;
    }

private Q_SLOTS:
    void failedLoadShowsError()
    {
        // Every attempt at the course read fails, so the page can never recover and must settle on
        // the error view.
        service->fail("GET", "courses/c_pharmacology", 503, {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        CourseDetailView page(pharmacology, shell, clock);
        page.show();
        QTRY_VERIFY(!shownOf<ErrorState>(&page).isEmpty());
        // The error view must say something and must not strand the student: the back button stays
        // reachable.
        QVERIFY(!shownOf<ErrorState>(&page).front()->messageLabel()->text().isEmpty());
        QVERIFY(page.backButton()->isVisibleTo(&page));
    }

    // "重试" on a failed page keeps the failure on show while the load runs: the page goes from
    // the error straight to the course, never through the loading placeholder.
    void retryKeepsTheErrorUntilTheAnswer()
    {
        // Only one course read fails here, so the load started by the retry gets the default
        // answer and succeeds.
        service->fail("GET", "courses/c_pharmacology", 503);
        // No status either: the monitor that follows the failed load must not bring the course.
        service->fail("GET", "courses/c_pharmacology/generation-status", 503, {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        CourseDetailView page(pharmacology, shell, clock);
        page.show();
        QTRY_VERIFY(!shownOf<ErrorState>(&page).isEmpty());
        // Waiting until the task has ended means the recorder attached next sees only what the
        // retry publishes.
        QTRY_VERIFY(!page.isTaskRunning());

        QStringList published;
        // Records each state the store publishes. A single "loaded" entry proves the retry never
        // published a loading or failed state on its way to the course.
        connect(&page.store(), &CourseDetailStore::changed, &page, [&] {
            const Loadable<Course> &state = page.store().state();
            published << (state.isLoaded()   ? QStringLiteral("loaded")
                          : state.isFailed() ? QStringLiteral("failed")
                                             : QStringLiteral("loading"));
        });
        QTest::mouseClick(shownOf<ErrorState>(&page).front()->retryButton(), Qt::LeftButton);
        // Right after the click the store still reports the failure and no loading placeholder is
        // on show, so the page keeps the error until the answer arrives.
        QVERIFY(page.store().state().isFailed());
        QVERIFY(shownOf<LoadingState>(&page).isEmpty());
        QTRY_VERIFY(page.store().state().isLoaded());
        QCOMPARE(published, QStringList{QStringLiteral("loaded")});
        QTRY_VERIFY(shownOf<ErrorState>(&page).isEmpty());
    }

    // Shown again (back from a lesson opened on top of it), the page keeps its course: no new
    // load, only a new run of the generation monitor.
    void shownAgainMakesNoNewLoad()
    {
        ShellStore shell;
        ManualSleepClock clock;
        std::unique_ptr<CourseDetailView> page = openPage(shell, clock);
        QVERIFY(page->store().state().isLoaded());
        page->hide();
        // Clearing the log before the second show leaves only the requests that this show caused
        // for the order check below.
        service->clearLog();
        page->show();
        QTRY_VERIFY(!service->requestsTo(QStringLiteral("/courses/c_pharmacology/generation-status")).empty());
        // The monitor may read the course again after a status; a load would come before it.
        QStringList order;
        // Builds "METHOD path" strings from the log; logged paths carry the /api/v1 prefix, while
        // requestsTo matches on the suffix alone.
        for (const Json &entry : service->log())
            order << QString::fromStdString(entry.at("method").get<std::string>() + " " +
                                            entry.at("path").get<std::string>());
        // The status request comes first after the page is shown again, so no course load preceded
        // the monitor's run.
        QCOMPARE(order.first(), QStringLiteral("GET /api/v1/courses/c_pharmacology/generation-status"));
        QVERIFY(page->store().state().isLoaded());
    }

    // The generation card's title and button follow the status.
    void generationCard_data()
    {
        // Each row's status is JSON text passed through jq. No row sets awaiting_approval, so
        // every row expects published 1, running 0 and awaiting 0 in the counts line.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("awaiting approval, with failures")
            << jq("{'state':'awaiting_approval','total':3,'published':1,'running':0,'failed':2,'remaining':1,'queued':"
                  "0,'not_queued':0,'overall_progress':40}")
            << "课程草稿等待确认"
            << "审阅课程草稿";
        QTest::newRow("failed") << jq("{'state':'idle','total':3,'published':1,'running':0,'failed':1,'remaining':1,'"
                                      "queued':0,'not_queued':0,'overall_progress':40}")
                                << "上次运行没有发布"
                                << "打开 Orvane Intelligence";
        QTest::newRow("queued") << jq("{'state':'queued','total':3,'published':1,'running':0,'failed':0,'remaining':1,'"
                                      "queued':0,'not_queued':0,'overall_progress':40}")
                                << "Orvane Intelligence 正在工作"
                                << "打开 Orvane Intelligence";
        QTest::newRow("idle") << jq("{'state':'idle','total':3,'published':1,'running':0,'failed':0,'remaining':1,'"
                                    "queued':0,'not_queued':0,'overall_progress':40}")
                              << "Teaching 课件等待创建"
                              << "打开 Orvane Intelligence";
    }

    void generationCard()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, title);
        QFETCH(QString, button);
        // Every status request gets the row's status, so whichever poll the page shows, it shows
        // this one.
        service->answer("GET", "courses/c_pharmacology/generation-status", 200, jsonFrom(status.toStdString()),
                        {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        QTRY_VERIFY(namedIn(page.get(), "generationCard"));
        QWidget *card = namedIn(page.get(), "generationCard");
        QVERIFY(shows(card, title));
        QVERIFY(shows(card, button));
        // The fraction is published over total from the status: 1 published of 3 in every row.
        QVERIFY(shows(card, QStringLiteral("1/3")));
        QVERIFY(shows(card, QStringLiteral("已发布 1 节 · 运行 0 节 · 待确认 0 节"))); // awaiting absent: 0
    }

    // The course in mid-generation: its counts and the stage being written.
    void generationCardOfTheLiveCourse()
    {
        ShellStore shell;
        ManualSleepClock clock;
        // No answer is scripted for this id in this case, so the counts and the stage checked
        // below come from the service's own answers for that course.
        auto page = openPage(shell, clock, QStringLiteral("c_toxicology"));
        QTRY_VERIFY(namedIn(page.get(), "generationCard"));
        QWidget *card = namedIn(page.get(), "generationCard");
        QVERIFY(shows(card, QStringLiteral("Orvane Intelligence 正在工作")));
        QVERIFY(shows(card, QStringLiteral("已发布 2 节 · 运行 1 节 · 待确认 0 节")));
        QVERIFY(shows(card, QStringLiteral("撰写课程正文 · 第三章 药物性肝损伤")));
        // A screen reader meets the card as one element that says all of it; only its button
        // stands apart.
        QCOMPARE(QAccessible::queryAccessibleInterface(card)->text(QAccessible::Name),
                 QStringLiteral("Orvane Intelligence 正在工作，2/5，撰写课程正文 · 第三章 药物性肝损伤，"
                                "已发布 2 节 · 运行 1 节 · 待确认 0 节"));
        // Each direct child of the card other than a button must be invisible to accessibility, so
        // a screen reader does not read the parts again after the card's combined name; the class
        // name labels any child that fails.
        for (QWidget *part : card->findChildren<QWidget *>()) {
            if (qobject_cast<QAbstractButton *>(part) || part->parentWidget() != card)
                continue;
            QVERIFY2(QAccessible::queryAccessibleInterface(part)->state().invisible, part->metaObject()->className());
        }
    }

    // Lessons at 100, absent and 40: one of three done (the count on the baseline of "课节"), the
    // second is where to go on.
    void catalogueRows_data()
    {
        QTest::addColumn<int>("courseProgress");
        QTest::addColumn<QString>("start");
        // Course progress 0 labels the start button with the first text; any progress above 0, as
        // with 5 here, gives the continue text.
        QTest::newRow("course not started") << 0 << "开始上课";
        QTest::newRow("course under way") << 5 << "继续上课";
    }

    void catalogueRows()
    {
        QFETCH(int, courseProgress);
        QFETCH(QString, start);
        // Lessons at 100, absent and 40, standing for all the course reads: a is done, b has not
        // started, and c is partway through.
        service->answer("GET", "courses/c_pharmacology", 200,
                        courseBody({{"progress", courseProgress},
                                    {"lessons", Json::array({lessonBody("a", 100), lessonBody("b", std::nullopt),
                                                             lessonBody("c", 40)})}}),
                        {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        QTRY_COMPARE(shownOf<OutlineRow>(page.get()).size(), 3);
        const auto rows = shownOf<OutlineRow>(page.get());
        QVERIFY(shows(page.get(), QStringLiteral("1 / 3 已完成")));
        // The done count must sit on the same text baseline as the catalogue title beside it.
        COMPARE_BASELINES(child<QLabel>(page.get(), QStringLiteral("catalogueTitle")),
                          child<QLabel>(page.get(), QStringLiteral("catalogueDoneCount")), page.get());
        QCOMPARE(rows[0]->badge(), OutlineRow::Badge::Done);
        QCOMPARE(rows[0]->statusText(), QStringLiteral("已完成"));
        // Row b is current because it is the first lesson not done, and as current it carries the
        // Highlighted badge; row c at 40 is not current.
        QVERIFY(rows[1]->isCurrent());
        QCOMPARE(rows[1]->badge(), OutlineRow::Badge::Highlighted);
        QCOMPARE(rows[1]->statusText(), QStringLiteral("未开始"));
        QVERIFY(!rows[2]->isCurrent());
        QCOMPARE(rows[2]->statusText(), QStringLiteral("40%"));
        QVERIFY(shownWith<PillButton>(page.get(), start));

        // Resetting the path to the course alone means each click below must append its lesson
        // route on top of it.
        shell.setPath({DetailRoute::course(pharmacology)});
        shownWith<PillButton>(page.get(), start)->click();
        // The start button opens b, the first lesson not done, whichever label it carries.
        QCOMPARE(shell.path().back(), DetailRoute::lesson(QStringLiteral("b")));
        // Clicking row c also appends, so the path grows to three: the course, then b, then c.
        rows[2]->click();
        QCOMPARE(shell.path().back(), DetailRoute::lesson(QStringLiteral("c")));
        QCOMPARE(shell.path().size(), std::size_t(3));
    }

    // "继续上课" opens the first lesson not done yet, or the first of all once every one is done,
    // on top of the course page.
    void continueOpensTheNextLesson_data()
    {
        // Each entry is one lesson's progress; lessons are named a, b, c in order.
        QTest::addColumn<QList<int>>("progress"); // -1: absent
        QTest::addColumn<QString>("opened");
        // Traced rows: a and b done and c at 40 give c; b absent gives b even though c is at 40;
        // every lesson done falls back to the first lesson, a.
        QTest::newRow("the first not done") << QList<int>{100, 100, 40, -1} << "c";
        QTest::newRow("progress absent counts as not done") << QList<int>{100, -1, 40} << "b";
        QTest::newRow("every one done") << QList<int>{100, 100} << "a";
    }

    void continueOpensTheNextLesson()
    {
        QFETCH(QList<int>, progress);
        QFETCH(QString, opened);
        Json lessons = Json::array();
        // Lesson ids come from the index, 'a' + 0 = a, 'a' + 1 = b, so each row's expected id
        // matches its position.
        for (qsizetype i = 0; i < progress.size(); ++i)
            lessons.push_back(lessonBody(std::string(1, char('a' + i)),
                                         progress[i] < 0 ? std::nullopt : std::optional<int>(progress[i])));
        // Course progress 50 makes the button read as continue rather than start.
        service->answer("GET", "courses/c_pharmacology", 200, courseBody({{"progress", 50}, {"lessons", lessons}}),
                        {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        shell.setPath({DetailRoute::course(pharmacology)});
        QTRY_VERIFY(shownWith<PillButton>(page.get(), QStringLiteral("继续上课")));
        QTest::mouseClick(shownWith<PillButton>(page.get(), QStringLiteral("继续上课")), Qt::LeftButton);
        QCOMPARE(shell.path(),
                 (std::vector<DetailRoute>{DetailRoute::course(pharmacology), DetailRoute::lesson(opened)}));
    }

    // The compact row of the reader's outline: no detail, no status, three lines of title.
    void compactRow()
    {
        // Both rows take the same number, title, summary and progress 0 and differ only in the
        // later flags; the compact one must drop the detail and status, carry the Highlighted
        // badge and take the accent background.
        OutlineRow full(2, QStringLiteral("标题"), QStringLiteral("摘要"), 0, true, false, false, {});
        OutlineRow compact(2, QStringLiteral("标题"), QStringLiteral("摘要"), 0, false, true, true, {});
        QVERIFY(full.detailText());
        QCOMPARE(full.statusText(), QStringLiteral("未开始"));
        QVERIFY(!compact.detailText());
        QVERIFY(compact.statusText().isEmpty());
        QCOMPARE(compact.badge(), OutlineRow::Badge::Highlighted); // the open lesson
        QCOMPARE(compact.backgroundColor(), Organic::accent100);
        // The full row's accessible name joins the lesson number, the title and the progress
        // percentage.
        QCOMPARE(full.accessibleName(), QStringLiteral("第 2 节 标题，进度 0%"));
    }

    // No lessons: the invitation to create the first, and no start button.
    void noLessonsInvites()
    {
        // The lessons list is empty while lessons_count says 5: the hero counts lessons_count, but
        // the catalogue counts the lessons it actually holds, giving 0 of 0.
        service->answer("GET", "courses/c_pharmacology", 200,
                        courseBody({{"progress", 10}, {"lessons", Json::array()}, {"lessons_count", 5}}),
                        {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        QTRY_VERIFY(shows(page.get(), QStringLiteral("还没有生成课节")));
        QVERIFY(shownWith<PillButton>(page.get(), QStringLiteral("创建第一节课程")));
        QVERIFY(!shownWith<PillButton>(page.get(), QStringLiteral("继续上课")));
        QVERIFY(shows(page.get(), QStringLiteral("5 节课"))); // the hero counts lessons_count
        QVERIFY(shows(page.get(), QStringLiteral("0 / 0 已完成")));
    }

    // Every button into the workspace appends its route with the first pending courseware, or
    // with none.
    void workspaceButtons_data()
    {
        // Eight rows: each of the four buttons, once with pending courseware and once without.
        QTest::addColumn<bool>("withPending");
        QTest::addColumn<QString>("button");
        for (bool pending : {true, false}) {
            // "rail" is not a label; it selects the first pill button of the workspace card.
            for (const char *title : {"生成课节", "创建第一节课程", "打开 Orvane Intelligence", "rail"}) {
                QTest::addRow("%s, %s", title, pending ? "pending" : "none") << pending << QString::fromUtf8(title);
            }
        }
    }

    void workspaceButtons()
    {
        QFETCH(bool, withPending);
        QFETCH(QString, button);
        service->answer("GET", "courses/c_pharmacology", 200, courseBody({{"lessons", Json::array()}}),
                        {.times = StudyService::untilCleared});
        // Running with 1 of 3 published keeps the generation card on show, so its workspace button
        // exists in every row.
        service->answer("GET", "courses/c_pharmacology/generation-status", 200, statusBody("running", 3, 1),
                        {.times = StudyService::untilCleared});
        // Only the no-pending rows script an empty courseware list; the pending rows rely on the
        // service's own list, whose first pending unit for this course is expected to be
        // lc_pharm_ch4.
        if (!withPending)
            service->answer("GET", "logical-courseware", 200, {{"items", Json::array()}},
                            {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        QTRY_VERIFY(namedIn(page.get(), "generationCard"));
        shell.setPath({DetailRoute::course(pharmacology)});
        PillButton *target = nullptr;
        if (button == QStringLiteral("rail")) {
            QWidget *card = namedIn(page.get(), "workspaceCard");
            target = shownOf<PillButton>(card).front();
        } else if (button == QStringLiteral("生成课节")) {
            // This label is looked up only in the hero, because the workspace card carries a
            // button with the same text.
            target = shownWith<PillButton>(namedIn(page.get(), "courseHero"), button);
        } else {
            target = shownWith<PillButton>(page.get(), button);
        }
        QVERIFY(target);
        target->click();
        // Every button appends the same route; only its courseware argument differs, and it is
        // empty when nothing is pending.
        const auto expected = withPending ? std::optional<QString>(QStringLiteral("lc_pharm_ch4")) : std::nullopt;
        QCOMPARE(shell.path(),
                 (std::vector<DetailRoute>{DetailRoute::course(pharmacology), DetailRoute::courseAgent(expected)}));
    }

    void backShortcutSelectsCourses()
    {
        ShellStore shell;
        // Opening the course first gives the shell a path, so the shortcut has something to clear.
        shell.open(DetailRoute::course(pharmacology));
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        // The key click reaches the page's shortcut only once its window is active.
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        // Ctrl+[ returns to the course list: the destination becomes Courses and the detail path
        // is emptied.
        QTest::keyClick(page.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(shell.destination(), AppDestination::Courses);
        QVERIFY(shell.path().empty());
    }

    // The rail's generation card shows only while lessons are still being published.
    void railGenerationCard_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("shown");
        // The card shows only while total exceeds published. Total 0, or 5 of 5 published, hides
        // it whatever the state, while 3 of 5 shows it even when idle with a failure.
        QTest::newRow("no lessons at all") << jq("{'state':'running','total':0,'published':0,'running':0,'failed':0,'"
                                                 "remaining':1,'queued':0,'not_queued':0,'overall_progress':0}")
                                           << false;
        QTest::newRow("all published") << jq("{'state':'running','total':5,'published':5,'running':0,'failed':0,'"
                                             "remaining':1,'queued':0,'not_queued':0,'overall_progress':100}")
                                       << false;
        QTest::newRow("3 of 5, whatever failed") << jq("{'state':'idle','total':5,'published':3,'running':0,'failed':1,"
                                                       "'remaining':1,'queued':0,'not_queued':0,'overall_progress':60}")
                                                 << true;
    }

    void railGenerationCard()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, shown);
        service->answer("GET", "courses/c_pharmacology/generation-status", 200, jsonFrom(status.toStdString()),
                        {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        // Waiting for a stored status, then flushing posted events, lets a card added by that
        // status appear before the check.
        QTRY_VERIFY(page->store().generation());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(namedIn(page.get(), "generationCard") != nullptr, shown);
    }

    // While lessons generate, text the student selected in the description stays selected through
    // the monitor's next poll, whether it brings nothing new or a newly published lesson.
    void descriptionSelectionSurvivesAPoll_data()
    {
        QTest::addColumn<bool>("publishes");
        QTest::newRow("the poll brings nothing new") << false;
        QTest::newRow("the poll publishes a lesson") << true;
    }

    void descriptionSelectionSurvivesAPoll()
    {
        QFETCH(bool, publishes);
        const QString description = QStringLiteral("药效学与药动学的基本概念。");
        const Json oneLesson = Json::array({lessonBody("a", 100)});
        const Json twoLessons = Json::array({lessonBody("a", 100), lessonBody("b", std::nullopt)});
        // With a lesson published, the first course and status answers hold one lesson, the later ones two.
        if (publishes) {
            service->answer("GET", "courses/c_pharmacology", 200,
                            courseBody({{"description", description.toStdString()}, {"lessons", oneLesson}}));
            service->answer("GET", "courses/c_pharmacology/generation-status", 200, statusBody("running", 3, 1));
        }
        service->answer(
            "GET", "courses/c_pharmacology", 200,
            courseBody({{"description", description.toStdString()}, {"lessons", publishes ? twoLessons : oneLesson}}),
            {.times = StudyService::untilCleared});
        service->answer("GET", "courses/c_pharmacology/generation-status", 200,
                        statusBody("running", 3, publishes ? 2 : 1), {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        QTRY_VERIFY(clock.isSleeping()); // the first poll is done; the monitor waits for the next
        // Before the poll, the catalogue shows only lesson a in both rows.
        QCOMPARE(shownOf<OutlineRow>(page.get()).size(), 1);
        QPointer<SelectableText> text = child<SelectableText>(page.get(), QStringLiteral("courseDescription"));
        QCOMPARE(text->toPlainText(), description);
        // The description's line spacing is set as a fixed added distance on its first block.
        QCOMPARE(text->document()->firstBlock().blockFormat().lineHeight(), 5.0);
        QCOMPARE(text->document()->firstBlock().blockFormat().lineHeightType(),
                 int(QTextBlockFormat::LineDistanceHeight));
        // Selects the first three characters of the description, as a student dragging over them
        // would.
        QTextCursor picked = text->textCursor();
        picked.setPosition(0);
        picked.setPosition(3, QTextCursor::KeepAnchor);
        text->setTextCursor(picked);
        QCOMPARE(text->selectedPlainText(), QStringLiteral("药效学"));
        // The hero's name takes two lines at most.
        QCOMPARE(child<ClampedText>(page.get(), QStringLiteral("courseHeroName"))->maxLines(), 2);

        const QString statusPath = QStringLiteral("/courses/c_pharmacology/generation-status");
        // Counting status requests first lets the check below prove that exactly one more poll
        // ran.
        const std::size_t polls = service->requestsTo(statusPath).size();
        clock.advance(CourseDetailStore::pollInterval);
        QTRY_VERIFY(clock.isSleeping()); // the poll has run, and the monitor waits again
        QCOMPARE(service->requestsTo(statusPath).size(), polls + 1);
        QCOMPARE(shownOf<OutlineRow>(page.get()).size(), publishes ? 2 : 1);
        // QPointer turns null if the widget is deleted, so this shows the same description widget
        // outlived the poll instead of being rebuilt.
        QVERIFY(text && text->isVisibleTo(page.get()));
        QCOMPARE(text->selectedPlainText(), QStringLiteral("药效学"));
    }

    // A keyboard student on the generation card's button keeps the focus there through two polls,
    // while the card says each new status: the same button, now titled for the new state.
    void generationCardKeepsTheFocus()
    {
        // Derived from the one-lesson status, with one lesson running and progress raised to 55,
        // so the second poll changes the counts line.
        Json working = statusBody("running", 3, 1);
        working["running"] = 1;
        working["overall_progress"] = 55;
        // Three status answers in order: one for the first poll, one for the first advanced poll,
        // then a standing one for every poll after that.
        service->answer("GET", "courses/c_pharmacology/generation-status", 200, statusBody("running", 3, 1));
        service->answer("GET", "courses/c_pharmacology/generation-status", 200, working);
        Json awaiting = statusBody("awaiting_approval", 3, 1, 1);
        // An awaiting_approval count of 2 is what the counts line reports as awaiting after the
        // last poll.
        awaiting["awaiting_approval"] = 2;
        service->answer("GET", "courses/c_pharmacology/generation-status", 200, awaiting,
                        {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        QTRY_VERIFY(clock.isSleeping()); // the first poll is done; the monitor waits for the next
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        // QPointer again, so a card or button that was destroyed and rebuilt would show up as
        // null.
        QPointer<QWidget> card = namedIn(page.get(), "generationCard");
        QVERIFY(card);
        QPointer<PillButton> button = shownWith<PillButton>(card, QStringLiteral("打开 Orvane Intelligence"));
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());

        clock.advance(CourseDetailStore::pollInterval);
        // Waiting on the running count confirms the working status was applied before focus is
        // checked.
        QTRY_VERIFY(page->store().generation() && page->store().generation()->running == 1);
        QTRY_VERIFY(clock.isSleeping());
        QVERIFY(button && button->hasFocus());
        // The same card object is still the one on show, so the card was updated in place.
        QCOMPARE(namedIn(page.get(), "generationCard"), card.data());
        QVERIFY(shows(card, QStringLiteral("已发布 1 节 · 运行 1 节 · 待确认 0 节")));

        clock.advance(CourseDetailStore::pollInterval);
        QTRY_VERIFY(page->store().generation() && page->store().generation()->state == u"awaiting_approval");
        QVERIFY(button && button->hasFocus());
        QCOMPARE(namedIn(page.get(), "generationCard"), card.data());
        QVERIFY(shows(card, QStringLiteral("课程草稿等待确认")));
        QVERIFY(shows(card, QStringLiteral("已发布 1 节 · 运行 0 节 · 待确认 2 节")));
        // The focused button itself took the title for the awaiting state instead of being swapped
        // out.
        QCOMPARE(button->title(), QStringLiteral("审阅课程草稿"));
    }

    // The rest of the rail: the deadline, the workspace card's counts and the notebook.
    void railCards()
    {
        // The deadline carries only an id and a title, so its card shows the text for an undecided
        // time.
        service->answer(
            "GET", "courses/c_pharmacology", 200,
            courseBody({{"next_deadline", {{"id", "d1"}, {"title", "实验报告"}}}, {"description", "药效学。"}}),
            {.times = StudyService::untilCleared});
        // Builds a courseware unit for a given course, with an empty source list.
        auto unit = [](const char *id, const char *course) {
            return Json{{"id", id},
                        {"title", id},
                        {"course_id", course},
                        {"created_at", "2025-03-01T08:00:00Z"},
                        {"manifest", {{"sources", Json::array()}}}};
        };
        // Three units belong to this course and one to another, so the workspace card counts 3,
        // and its button opens the first unit listed for this course, lc_a.
        service->answer("GET", "logical-courseware", 200,
                        {{"items", Json::array({unit("lc_a", "c_pharmacology"), unit("lc_x", "c_medchem"),
                                                unit("lc_b", "c_pharmacology"), unit("lc_c", "c_pharmacology")})}},
                        {.times = StudyService::untilCleared});
        ShellStore shell;
        ManualSleepClock clock;
        auto page = openPage(shell, clock);
        QTRY_VERIFY(namedIn(page.get(), "deadlineCard"));
        QWidget *deadline = namedIn(page.get(), "deadlineCard");
        QVERIFY(shows(deadline, QStringLiteral("实验报告")));
        QVERIFY(shows(deadline, QStringLiteral("时间待定")));
        QVERIFY(namedIn(page.get(), "descriptionCard"));
        QWidget *workspace = namedIn(page.get(), "workspaceCard");
        QVERIFY(shows(workspace, QStringLiteral("3 份课件待你创建或定制")));
        shell.setPath({DetailRoute::course(pharmacology)});
        shownWith<PillButton>(workspace, QStringLiteral("生成课节"))->click();
        QCOMPARE(shell.path().back(), DetailRoute::courseAgent(QStringLiteral("lc_a")));

        shell.setPath({DetailRoute::course(pharmacology)});
        shownWith<PillButton>(page.get(), QStringLiteral("打开科目笔记"))->click();
        QCOMPARE(shell.path().back(), DetailRoute::notebook(pharmacology));
        // The deadline button leaves the course: the destination switches to Deadlines and the
        // path is cleared.
        shownWith<PillButton>(deadline, QStringLiteral("查看 Deadline"))->click();
        QCOMPARE(shell.destination(), AppDestination::Deadlines);
        QVERIFY(shell.path().empty());

        // A fresh shell for a second page on the same clock. The standing courseware list holds no
        // unit for c_pharmaceutics, so its workspace card shows the all-processed text and the
        // button for the workspace.
        ShellStore other;
        auto done = openPage(other, clock, QStringLiteral("c_pharmaceutics"));
        QTRY_VERIFY(namedIn(done.get(), "workspaceCard"));
        QWidget *card = namedIn(done.get(), "workspaceCard");
        QVERIFY(shows(card, QStringLiteral("这门课的课件都已处理")));
        QVERIFY(shownWith<PillButton>(card, QStringLiteral("打开工作台")));
    }
};

ORVANE_TEST_MAIN(TestCourseDetailView)
#include "tst_coursedetailview.moc"
