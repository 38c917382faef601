#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StreamChunks.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/HoverState.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/PillTextField.h"
#include "design/Tag.h"
#include "features/agent/AgentScreens.h"
#include "features/agent/CourseAgentComposer.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentModeCard.h"
#include "features/agent/CourseAgentRailStore.h"
#include "features/agent/CourseAgentSourceRow.h"
#include "features/agent/CourseAgentStore.h"
#include "features/agent/CourseAgentWorkspaceView.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "support/AppBus.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString introTitle = QStringLiteral("今天，想学哪门课？");

CourseAgentSourceRow *rowOf(QWidget *page, const QString &id)
{
    for (CourseAgentSourceRow *row : page->findChildren<CourseAgentSourceRow *>()) {
        if (row->coursewareId() == id && row->isVisibleTo(page))
            return row;
    }
    return nullptr;
}

// A page with its session, shell and pauses held by the test.
struct Page
{
    Session session;
    ShellStore shell;
    ToastLog toasts{shell.toasts()};
    ManualSleepClock clock; // pauses last until the test moves it
    std::unique_ptr<CourseAgentWorkspaceView> page;

    explicit Page(const std::optional<QString> &logicalId)
    {
        page = std::make_unique<CourseAgentWorkspaceView>(logicalId, session, shell, clock);
        page->resize(1280, 900);
    }

    CourseAgentWorkspaceView *operator->() const { return page.get(); }
    QWidget *widget() const { return page.get(); }

    // Shown, with the rail's first load ended either way.
    bool shown()
    {
        page->show();
        return QTest::qWaitFor([this] { return page->rail().state().isLoaded() || page->rail().state().isFailed(); },
                               15000);
    }
};

} // namespace

class TestCourseAgentWorkspace : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // Opened on a courseware without a thread: its pane at once, the rail by course, the setup,
    // and a standard start that turns the setup into the conversation and follows the new job.
    void endToEnd()
    {
        // The job the standard thread starts stays running: its events path answers and waits.
        service->scriptStream("GET", "agent-jobs/*", Json::array({chunk(": keep-alive\n\n", 600000)}),
                              StudyService::untilCleared);
        Page page(QStringLiteral("lc_pharm_ch4"));
        page->show();
        CourseAgentConversation *pane = page->pane();
        QVERIFY(pane);
        QCOMPARE(pane->logicalId(), QStringLiteral("lc_pharm_ch4"));
        QVERIFY(shows(pane, QStringLiteral("正在恢复 Orvane Intelligence 会话…")));
        QVERIFY(!pane->courseName());

        QTRY_VERIFY_WITH_TIMEOUT(page->rail().state().isLoaded(), 15000);
        QCOMPARE(page->pane(), pane);
        QVERIFY(page->pendingTag());
        // Five pharmacy units wait, and three toxicology chapters are still being generated.
        QCOMPARE(page->pendingTag()->text(), QStringLiteral("8 份待生成"));
        CourseAgentSourceRow *row = rowOf(page.widget(), QStringLiteral("lc_pharm_ch4"));
        QVERIFY(row);
        QVERIFY(row->isSelected());
        QCOMPARE(row->statusLabel()->text(), QStringLiteral("2 个来源 · 待生成"));
        QCOMPARE(row->tileLabel()->text(), QStringLiteral("PDF"));
        QVERIFY(!rowOf(page.widget(), QStringLiteral("lc_pharm_ch5"))->isSelected());
        QVERIFY(shows(page.widget(), QStringLiteral("PHAR301")));
        QCOMPARE(pane->courseName(), std::optional<QString>(QStringLiteral("药理学")));

        QTRY_COMPARE_WITH_TIMEOUT(pane->view(), CourseAgentConversation::View::Workspace, 15000);
        QVERIFY(shows(pane, QStringLiteral("药理学")));
        QVERIFY(pane->modeCard(QStringLiteral("guided"))->isChecked());
        QCOMPARE(pane->startButton()->title(), QStringLiteral("开始对话"));
        pane->modeCard(QStringLiteral("standard"))->click();
        QCOMPARE(pane->startButton()->title(), QStringLiteral("按通用规范创建"));

        service->clearLog();
        pane->startButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane->store().thread(), 15000);
        const std::vector<Json> posts = service->requestsTo(QStringLiteral("/api/v1/agent-threads"), "POST");
        QCOMPARE(posts.size(), std::size_t(1));
        const Json sent = parseJson(QByteArray::fromStdString(posts.front().at("body").get<std::string>()));
        const Json expected{{"logical_courseware_id", "lc_pharm_ch4"}, {"mode", "standard"}};
        QCOMPARE(QString::fromStdString(jsonText(sent)), QString::fromStdString(jsonText(expected)));
        QVERIFY(!shows(pane, CourseAgentConversation::setupTitle));
        QVERIFY(pane->findChild<QWidget *>(QStringLiteral("agentConversation"))->isVisibleTo(pane));
        QVERIFY(pane->store().jobID());
        QTRY_COMPARE_WITH_TIMEOUT(service->streamStates(), QStringList{QStringLiteral("open")}, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!service->requestsTo(QStringLiteral("/api/v1/logical-courseware"), "GET").empty(),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(page->rail().state().isLoaded() &&
                                     !service->requestsTo(QStringLiteral("/api/v1/courses"), "GET").empty(),
                                 15000);
        QCOMPARE(page->pane(), pane);
        QCOMPARE(service->streamStates(), QStringList{QStringLiteral("open")});
    }

    // Without a courseware the introduction shows, and the list arriving selects nothing; a click
    // selects, builds a pane with its own store, and clicking the same row keeps it.
    void introductionUntilAClick()
    {
        Page page(std::nullopt);
        QVERIFY(page.shown());
        QVERIFY(page->rail().state().isLoaded());
        QVERIFY(!page->selectedId());
        QVERIFY(!page->pane());
        QVERIFY(shows(page.widget(), introTitle));
        QVERIFY(!shownWith<PillButton>(page.widget(), QStringLiteral("同步 Moodle")));

        rowOf(page.widget(), QStringLiteral("lc_pharm_ch5"))->click();
        CourseAgentConversation *first = page->pane();
        QVERIFY(first);
        QCOMPARE(first->logicalId(), QStringLiteral("lc_pharm_ch5"));
        QVERIFY(!shows(page.widget(), introTitle));
        QVERIFY(rowOf(page.widget(), QStringLiteral("lc_pharm_ch5"))->isSelected());
        rowOf(page.widget(), QStringLiteral("lc_pharm_ch5"))->click();
        QCOMPARE(page->pane(), first);

        // The first pane and its store are new ones, not renamed; once deleted, the new pane may
        // sit at the address the first one had.
        const QPointer<CourseAgentConversation> firstPane = first;
        const QPointer<CourseAgentStore> firstStore = &first->store();
        rowOf(page.widget(), QStringLiteral("lc_biochem_ch8"))->click();
        QVERIFY(!firstPane || page->pane() != firstPane.data());
        QVERIFY(!firstStore || &page->pane()->store() != firstStore.data());
        QCOMPARE(page->pane()->logicalId(), QStringLiteral("lc_biochem_ch8"));
        QCOMPARE(page->pane()->courseName(), std::optional<QString>(QStringLiteral("生物化学")));
    }

    // The workspace as the window builds it: a route to another courseware moves the page that is
    // on screen to it, its rail and search kept; a route without a courseware keeps the pane.
    void routesFollowedInPlace()
    {
        service->scriptStream("GET", "agent-jobs/*", Json::array({chunk(": keep-alive\n\n", 600000)}),
                              StudyService::untilCleared);
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        registerAgentScreens(screens);
        MainSplitView split(session, shell, screens);
        split.resize(1280, 900);
        shell.select(AppDestination::Courses);
        shell.setPath({DetailRoute::courseAgent(QStringLiteral("lc_pharm_ch4"))});
        split.show();
        QPointer<CourseAgentWorkspaceView> page = qobject_cast<CourseAgentWorkspaceView *>(split.currentScreen());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->rail().state().isLoaded(), 15000);
        page->searchField()->setText(QStringLiteral("PHAR301"));
        CourseAgentRailStore *rail = &page->rail();

        shell.setPath({DetailRoute::courseAgent(QStringLiteral("lc_pharm_ch5"))});
        QCOMPARE(split.currentScreen(), static_cast<QWidget *>(page.data()));
        QCOMPARE(split.stackDepth(), 2);
        QCOMPARE(page->selectedId(), std::optional<QString>(QStringLiteral("lc_pharm_ch5")));
        QCOMPARE(page->pane()->logicalId(), QStringLiteral("lc_pharm_ch5"));
        QCOMPARE(page->searchField()->text(), QStringLiteral("PHAR301"));
        QVERIFY(page->rail().state().isLoaded());
        QVERIFY(rowOf(page, QStringLiteral("lc_pharm_ch5"))->isSelected());
        QCOMPARE(&page->rail(), rail);

        CourseAgentConversation *pane = page->pane();
        shell.setPath({DetailRoute::courseAgent(std::nullopt)});
        QCOMPARE(split.currentScreen(), static_cast<QWidget *>(page.data()));
        QCOMPARE(page->pane(), pane);
        QCOMPARE(page->selectedId(), std::optional<QString>(QStringLiteral("lc_pharm_ch5")));
        QVERIFY(!shows(page, introTitle));
        QCOMPARE(page->searchField()->text(), QStringLiteral("PHAR301"));
    }

    // A prompt typed for one courseware waits for it while another is chosen; signing out
    // forgets it.
    void promptKeptByCourseware()
    {
        Page page(QStringLiteral("lc_pharm_ch4"));
        QVERIFY(page.shown());
        CourseAgentConversation *pane = page->pane();
        QTRY_COMPARE_WITH_TIMEOUT(pane->view(), CourseAgentConversation::View::Workspace, 15000);
        pane->startButton()->click(); // guided: the composer waits for the student
        QTRY_VERIFY_WITH_TIMEOUT(pane->composer() && pane->composer()->isVisibleTo(pane), 15000);
        pane->composer()->editor()->setText(QStringLiteral("请多举临床例子"));

        rowOf(page.widget(), QStringLiteral("lc_biochem_ch8"))->click();
        QCOMPARE(page->pane()->logicalId(), QStringLiteral("lc_biochem_ch8"));
        QCOMPARE(page->pane()->prompt(), QString());
        rowOf(page.widget(), QStringLiteral("lc_pharm_ch4"))->click();
        pane = page->pane();
        QCOMPARE(pane->logicalId(), QStringLiteral("lc_pharm_ch4"));
        QTRY_VERIFY_WITH_TIMEOUT(pane->composer() && pane->composer()->isVisibleTo(pane), 15000);
        QCOMPARE(pane->composer()->prompt(), QStringLiteral("请多举临床例子"));
        // The caret comes back after it: typing goes on at its end.
        QTest::keyClicks(pane->composer()->editor()->editor(), QStringLiteral("X"));
        QCOMPARE(pane->composer()->prompt(), QStringLiteral("请多举临床例子X"));

        Q_EMIT AppBus::instance().signedOut();
        rowOf(page.widget(), QStringLiteral("lc_biochem_ch8"))->click();
        rowOf(page.widget(), QStringLiteral("lc_pharm_ch4"))->click();
        QCOMPARE(page->pane()->prompt(), QString());
    }

    // A first load that fails shows the service's text with a retry; the retry that works lists.
    // The rail may be drawn again while "重试" is held: the release still retries.
    void failedFirstRailLoad()
    {
        service->fail("GET", "logical-courseware", 503);
        Page page(std::nullopt);
        QVERIFY(page.shown());
        const QList<ErrorState *> errors = shownOf<ErrorState>(page.widget());
        QCOMPARE(errors.size(), 1);
        QVERIFY(!errors.front()->messageLabel()->text().isEmpty());
        QCOMPARE(errors.front()->retryButton()->text(), QStringLiteral("重试"));
        QVERIFY(!page->pendingTag());
        QVERIFY(shows(page.widget(), introTitle));
        QApplication::setActiveWindow(page.widget());
        QVERIFY(QTest::qWaitForWindowActive(page.widget()));
        QPushButton *retry = errors.front()->retryButton();
        QTest::mousePress(retry, Qt::LeftButton);
        Q_EMIT page->rail().changed();
        QTest::mouseRelease(retry, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->rail().state().isLoaded(), 15000);
        QVERIFY(rowOf(page.widget(), QStringLiteral("lc_pharm_ch4")));
        QVERIFY(page.toasts.texts().empty());
    }

    // An empty list: the rail says where coursewares come from, and the introduction offers the
    // Moodle sync.
    void emptyListOffersSync()
    {
        service->answer("GET", "/api/v1/logical-courseware", 200, Json{{"items", Json::array()}});
        Page page(std::nullopt);
        QVERIFY(page.shown());
        QCOMPARE(page->pendingTag()->text(), QStringLiteral("0 份待生成"));
        QVERIFY(shows(page.widget(), QStringLiteral("从同步第一门课程开始")));
        QVERIFY(shows(page.widget(), QStringLiteral("连接 Moodle 后，Teaching 课件会按课程整理在这里。")));
        PillButton *sync = shownWith<PillButton>(page.widget(), QStringLiteral("同步 Moodle"));
        QVERIFY(sync);
        page.session.setPhase(Session::Phase::ready()); // the shell syncs only for a signed-in student
        sync->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            service->requestsTo(QStringLiteral("/api/v1/integrations/moodle/sync"), "POST").size(), std::size_t(1),
            15000);
    }

    void introductionOutlivesTheFirstList_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("title"); // the introduction's once the list is there
        QTest::newRow("coursewares") << false << introTitle;
        QTest::newRow("none") << true << QStringLiteral("从同步第一门课程开始");
    }

    // The introduction's "返回课程" pressed while the rail loads and released once its list is
    // there still goes back to the courses.
    void introductionOutlivesTheFirstList()
    {
        QFETCH(bool, empty);
        QFETCH(QString, title);
        if (empty)
            service->answer("GET", "/api/v1/logical-courseware", 200, Json{{"items", Json::array()}}, {.hold = "list"});
        else
            service->hold("GET", "/api/v1/logical-courseware", "list");
        Page page(std::nullopt);
        page->show();
        // The introduction's own, not the one above the rail.
        const auto back = [&page] {
            return shownWith<PillButton>(child<QWidget>(page.widget(), QStringLiteral("agentIntroduction")),
                                         QStringLiteral("返回课程"));
        };
        QTRY_COMPARE(service->heldCount("list"), 1);
        QTest::mousePress(back(), Qt::LeftButton);
        service->release("list");
        QTRY_VERIFY_WITH_TIMEOUT(page->rail().state().isLoaded(), 15000);
        QVERIFY(shows(page.widget(), title));
        QCOMPARE(bool(shownWith<PillButton>(page.widget(), QStringLiteral("同步 Moodle"))), empty);
        // The release lands on the button on show by then.
        QTest::mouseRelease(back(), Qt::LeftButton);
        QCOMPARE(page.shell.destination(), AppDestination::Courses);
    }

    // A search that matches nothing says so while the tag still counts the whole list; cleared,
    // every group is back.
    void searchNarrowsTheRailOnly()
    {
        Page page(std::nullopt);
        QVERIFY(page.shown());
        const QString pending = page->pendingTag()->text();
        const int rows = int(page->findChildren<CourseAgentSourceRow *>().size());
        page->searchField()->setText(QStringLiteral("没有这门课"));
        QVERIFY(shows(page.widget(), QStringLiteral("没有匹配的课件。")));
        QTRY_COMPARE(int(page->findChildren<CourseAgentSourceRow *>().size()), 0);
        QCOMPARE(page->pendingTag()->text(), pending);

        page->searchField()->setText(QStringLiteral("  PHAR301\t"));
        QVERIFY(rowOf(page.widget(), QStringLiteral("lc_pharm_ch4")));
        QVERIFY(!rowOf(page.widget(), QStringLiteral("lc_biochem_ch8")));

        page->searchField()->setText(QString());
        QVERIFY(!shows(page.widget(), QStringLiteral("没有匹配的课件。")));
        QTRY_COMPARE(int(page->findChildren<CourseAgentSourceRow *>().size()), rows);
    }

    // A reload that brings a changed list keeps the row under the pointer: the same row, still
    // hovered, and the press made on it before the reload selects it on release. A changed row is
    // brought up to date in place; only the new courseware gets a new row.
    void rowUnderThePointerKeptByAReload()
    {
        const auto unit = [](const char *id, const char *title) {
            return Json{{"id", id},
                        {"title", title},
                        {"course_id", "c_pharmacology"},
                        {"created_at", "2025-03-01T08:00:00Z"},
                        {"manifest", {{"sources", Json::array()}}}};
        };
        service->answer("GET", "/api/v1/logical-courseware", 200,
                        Json{{"items", Json::array({unit("lc_a", "第一章"), unit("lc_b", "第二章")})}});
        service->answer(
            "GET", "/api/v1/logical-courseware", 200,
            Json{{"items", Json::array({unit("lc_a", "第一章"), unit("lc_b", "第二章 修订"), unit("lc_c", "第三章")})}},
            {.times = StudyService::untilCleared});
        Page page(std::nullopt);
        QVERIFY(page.shown());
        QPointer<CourseAgentSourceRow> row = rowOf(page.widget(), QStringLiteral("lc_a"));
        QPointer<CourseAgentSourceRow> changed = rowOf(page.widget(), QStringLiteral("lc_b"));
        QVERIFY(row && changed);
        const QPoint centre = row->rect().center();
        QEnterEvent enter(centre, row->mapTo(row->window(), centre), row->mapToGlobal(centre));
        QApplication::sendEvent(row, &enter);
        QVERIFY(row->hover()->isHovering());
        QTest::mousePress(row, Qt::LeftButton, {}, centre);
        QVERIFY(row->isDown());

        page->rail().load();
        QTRY_VERIFY(rowOf(page.widget(), QStringLiteral("lc_c")));
        QCOMPARE(rowOf(page.widget(), QStringLiteral("lc_a")), row.data());
        QVERIFY(row->hover()->isHovering());
        QCOMPARE(rowOf(page.widget(), QStringLiteral("lc_b")), changed.data());
        QCOMPARE(changed->titleText()->text(), QStringLiteral("第二章 修订"));

        QTest::mouseRelease(row, Qt::LeftButton, {}, centre);
        QCOMPARE(page->selectedId(), std::optional<QString>(QStringLiteral("lc_a")));
        QVERIFY(row->isSelected());
        QVERIFY(page->pane());
    }

    void extensionLabel_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("label");
        QTest::newRow("last piece") << QStringList{QStringLiteral("Lecture 3.final.pptx"), QStringLiteral("a.pdf")}
                                    << QStringLiteral("PPTX");
        QTest::newRow("no dot") << QStringList{QStringLiteral("notes")} << QStringLiteral("NOTES");
        QTest::newRow("only an extension") << QStringList{QStringLiteral(".pdf")} << QStringLiteral("PDF");
        QTest::newRow("dots only") << QStringList{QStringLiteral("..")} << QStringLiteral("DOC");
        QTest::newRow("no source") << QStringList{} << QStringLiteral("DOC");
    }

    void extensionLabel()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, label);
        LogicalCourseware item;
        for (const QString &file : files) {
            CoursewareSource source;
            source.id = file;
            source.filename = file;
            item.manifest.sources.push_back(source);
        }
        QCOMPARE(CourseAgentSourceRow::extensionLabel(item), label);
        QVERIFY(CourseAgentSourceRow::statusLine(item).startsWith(QString::number(files.size()) + u' '));
    }

    void backShortcutSelectsCourses()
    {
        Page page(QStringLiteral("lc_pharm_ch4"));
        page.shell.open(DetailRoute::courseAgent(QStringLiteral("lc_pharm_ch4")));
        QVERIFY(page.shown());
        QApplication::setActiveWindow(page.widget());
        QVERIFY(QTest::qWaitForWindowActive(page.widget()));
        QTest::keyClick(page.widget(), Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(page.shell.destination(), AppDestination::Courses);
        QVERIFY(page.shell.path().empty());
    }
};

ORVANE_TEST_MAIN(TestCourseAgentWorkspace)
#include "tst_courseagentworkspace.moc"
