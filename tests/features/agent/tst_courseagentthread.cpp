/*
 * Widget tests of the course agent pane: the thread header and message bubbles drawn by
 * CourseAgentThreadContent, the published-lesson card and the rule that picks its lesson, and the
 * whole CourseAgentConversation pane against the test service. Helpers build AgentThread values
 * with a fixed id and title, and messages with a default creation time. A ShellStore holds the
 * navigation path, so a click on the card's button can be checked as a pushed route. Rendering
 * tests resize and show their widgets, then wait for exposure before reading geometry. The pane
 * test uses the signed-in fixture's service and overrides its answers for some rows.
 */
#include "app/ShellStore.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/Eyebrow.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/text/ClampedText.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentMessageBubble.h"
#include "features/agent/CourseAgentPublishedCard.h"
#include "features/agent/CourseAgentStore.h"
#include "features/agent/CourseAgentThreadContent.h"
#include "network/Session.h"

#include <QLabel>
#include <QTest>
#include <QTextEdit>

#include <memory>

using CardLesson = CourseAgentPublishedCard::Lesson;

// Registers the optional lesson with Qt's meta-type system so it can be a QTest data column and go
// through QFETCH.
Q_DECLARE_METATYPE(std::optional<CardLesson>)

namespace {

// The default time is a fixed UTC instant, so rows that do not care about the time still carry a
// readable timestamp.
AgentThreadMessage message(const QString &id, const QString &role, const QString &content,
                           const QString &createdAt = QStringLiteral("2026-12-14T08:05:00.000Z"))
{
    return AgentThreadMessage{id, role, content, createdAt};
}

// Every thread shares the id "t1" and one title, so tests can compare the header and the card
// against a known text.
AgentThread threadOf(const QString &mode, std::vector<AgentThreadMessage> messages = {})
{
    AgentThread thread;
    thread.id = QStringLiteral("t1");
    thread.mode = mode;
    // The card rows expect this same title when a run's lesson has no published title to borrow.
    thread.title = QStringLiteral("第五章 量效关系与治疗指数");
    thread.messages = std::move(messages);
    return thread;
}

// The history the shell keeps of the screens the student went through.
std::vector<DetailRoute> courseAgentPath()
{
    // The pane test checks that a click grows this path by exactly one route.
    return {DetailRoute::course(QStringLiteral("c1")), DetailRoute::courseAgent(QStringLiteral("lc1"))};
}

} // namespace

// Derives from the signed-in service fixture, which provides the service member whose answers the
// pane test stubs and resets.
class TestCourseAgentThread : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // Only exactly "guided" is the conversation; every other mode runs by the standard rules.
    void header_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("eyebrow");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("subtitle");

        const QString guided = QStringLiteral("对话定制 · 发布前由你确认");
        const QString standard = QStringLiteral("通用规范 · 完成后自动发布");
        QTest::newRow("guided") << "guided" << guided << QColor(Organic::sage700)
                                << "对话和运行记录会跨设备保存 · 发布前需确认";
        // The row names are the modes themselves, covering a capitalised mode, an empty mode and
        // one with a trailing space.
        for (const char *mode : {"standard", "Guided", "", "guided "})
            QTest::newRow(mode) << mode << standard << QColor(Organic::accent700) << "质量门通过后自动发布";
    }

    void header()
    {
        QFETCH(QString, mode);
        QFETCH(QString, eyebrow);
        QFETCH(QColor, colour);
        QFETCH(QString, subtitle);

        CourseAgentThreadContent content;
        content.render(threadOf(mode));
        QCOMPARE(content.eyebrow()->caption(), eyebrow);
        QCOMPARE(content.eyebrow()->palette().color(QPalette::WindowText), colour);
        QCOMPARE(content.subtitleLabel()->text(), subtitle);
        QCOMPARE(content.titleLabel()->text(), QStringLiteral("第五章 量效关系与治疗指数"));
        // The thread title wraps, unlike the card title, which is clamped to one line further
        // down.
        QVERIFY(content.titleLabel()->wordWrap());
        // A thread without messages renders no bubbles.
        QVERIFY(content.bubbles().empty());
    }

    // Only the role "user" is the student's, on the right without a name; every other role is
    // the agent's, on the left under "Orvane Intelligence". The text is the service's, unread as
    // markup and selectable; the time reads "时间待定" when it cannot be read.
    void bubbles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("time");

        // Both rows give the same instant, once with a +08:00 offset and once in UTC, and both
        // show the same wall-clock text, so the time is displayed in one zone whatever offset the
        // input carries.
        QTest::newRow("student") << "user"
                                 << "2026-12-14T08:05:00+08:00" << true << "12 月 14 日 08:05";
        QTest::newRow("agent") << "agent"
                               << "2026-12-14T00:05:00.000Z" << false << "12 月 14 日 08:05";
        // An empty time and the word "yesterday" are not readable timestamps, so both show the
        // fallback text.
        QTest::newRow("system") << "system"
                                << "" << false << "时间待定";
        // Role matching is case-sensitive, so "User" is treated as the agent.
        QTest::newRow("User is not user") << "User"
                                          << "yesterday" << false << "时间待定";
    }

    void bubbles()
    {
        QFETCH(QString, role);
        QFETCH(QString, createdAt);
        QFETCH(bool, mine);
        QFETCH(QString, time);

        // The markup tags, the ampersand and the newline must come back unchanged from
        // toPlainText.
        const QString text = QStringLiteral("<b>侧重概念</b>，但请保留 & 计算例题。\n第二行");
        CourseAgentThreadContent content;
        // A width of 780 leaves room beyond the bubble's maximum width, so the column is narrower
        // than the bubble and its side can be seen.
        content.resize(780, 600);
        content.render(threadOf(QStringLiteral("guided"), {message("m1", role, text, createdAt)}));
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        QCOMPARE(content.bubbles().size(), std::size_t(1));
        CourseAgentMessageBubble *bubble = content.bubbles().front();
        QCOMPARE(bubble->isMine(), mine);
        // Only the agent's bubbles carry a name label.
        QCOMPARE(bubble->agentLabel() != nullptr, !mine);
        if (!mine) {
            const QList<QLabel *> labels = bubble->agentLabel()->findChildren<QLabel *>();
            QVERIFY(std::any_of(labels.begin(), labels.end(),
                                [](QLabel *l) { return l->text() == CourseAgentMessageBubble::agentName; }));
        }
        QCOMPARE(bubble->textView()->toPlainText(), text);
        QVERIFY(bubble->textView()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(bubble->textView()->isReadOnly());
        QCOMPARE(bubble->timeLabel()->text(), time);

        // On its side, at most 600 wide: the student's hugs the right edge, the agent's the left.
        const QRect column = bubble->column()->geometry();
        QVERIFY(column.width() <= CourseAgentMessageBubble::maxWidth);
        if (mine)
            QCOMPARE(column.right(), bubble->rect().right());
        else
            QCOMPARE(column.left(), 0);
        // The column must be strictly narrower than the bubble, or the left and right alignment
        // checks above could not tell the sides apart.
        QVERIFY(bubble->column()->width() < bubble->width());
    }

    // A long message wraps inside the 600 limit; the student's bubbles lie to the right of the
    // agent's in the same column.
    void longMessageWraps()
    {
        CourseAgentThreadContent content;
        content.resize(780, 900);
        // A run of 400 wide characters is expected to be far wider than the limit, so each column
        // should sit exactly at maxWidth.
        const QString longText = QString(400, QChar(u'药'));
        content.render(
            threadOf(QStringLiteral("guided"), {message("m1", "agent", longText), message("m2", "user", longText)}));
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        for (CourseAgentMessageBubble *bubble : content.bubbles()) {
            QCOMPARE(bubble->column()->width(), CourseAgentMessageBubble::maxWidth);
            // A text height above three lines shows the message wrapped inside the column instead
            // of running past it.
            QVERIFY(bubble->textView()->height() > 3 * bubble->textView()->fontMetrics().height());
        }
    }

    // A new message adds its bubble; the shown ones stay the same widgets (a selection in them
    // survives). A thread whose messages are not the shown ones plus more is drawn afresh.
    void messagesAreAppended()
    {
        CourseAgentThreadContent content;
        content.render(
            threadOf(QStringLiteral("guided"), {message("m1", "agent", "你好"), message("m2", "user", "好")}));
        // Bubble pointers are kept so the next render can be checked for widget identity, not just
        // equal content.
        const std::vector<CourseAgentMessageBubble *> first = content.bubbles();
        content.render(threadOf(QStringLiteral("guided"), {message("m1", "agent", "你好"), message("m2", "user", "好"),
                                                           message("m3", "agent", "开始生成")}));
        QCOMPARE(content.bubbles().size(), std::size_t(3));
        QCOMPARE(content.bubbles()[0], first[0]);
        QCOMPARE(content.bubbles()[1], first[1]);
        // The added message's bubble goes at the end.
        QCOMPARE(content.bubbles()[2]->messageId(), QStringLiteral("m3"));

        // m9 does not extend the shown m1 to m3, so all bubbles are replaced by a single new one.
        content.render(threadOf(QStringLiteral("guided"), {message("m9", "user", "另一个")}));
        QCOMPARE(content.bubbles().size(), std::size_t(1));
        QCOMPARE(content.bubbles()[0]->messageId(), QStringLiteral("m9"));
        QVERIFY(content.bubbles()[0]->isMine());
    }

    // Which lesson the published card opens, and that the pane shows the card exactly then.
    void publishedLesson_data()
    {
        QTest::addColumn<QString>("job");      // "none", "-": a thread without a job, else the job's state
        QTest::addColumn<QString>("resultId"); // "": none
        QTest::addColumn<bool>("published");   // the courseware has lesson l_pub "已发布的课"
        QTest::addColumn<std::optional<CardLesson>>("expected");

        // This is the lesson attached by every row where published is true. Its title also names
        // the run's lesson whenever it exists.
        const CardLesson publishedLesson{QStringLiteral("l_pub"), QStringLiteral("已发布的课")};
        const std::optional<CardLesson> none;
        QTest::newRow("no thread, published") << "none"
                                              << "" << true << std::optional(publishedLesson);
        QTest::newRow("no thread, nothing published") << "none"
                                                      << "" << false << none;
        QTest::newRow("no job, published") << "-"
                                           << "" << true << std::optional(publishedLesson);
        QTest::newRow("no job, nothing published") << "-"
                                                   << "" << false << none;
        QTest::newRow("succeeded, no lesson id anywhere") << "succeeded"
                                                          << "" << false << none;
        // With nothing published, the run's lesson id is paired with the thread's title.
        QTest::newRow("succeeded, the run's lesson with the thread's title")
            << "succeeded"
            << "l_new" << false << std::optional(CardLesson{"l_new", "第五章 量效关系与治疗指数"});
        QTest::newRow("succeeded without an id, the published lesson") << "succeeded"
                                                                       << "" << true << std::optional(publishedLesson);
        // When both exist, the card opens the run's id but keeps the published lesson's title.
        QTest::newRow("the run's id before the published one")
            << "succeeded"
            << "l_new" << true << std::optional(CardLesson{"l_new", "已发布的课"});
        // A failed or still-running job does not hide a lesson that is already published.
        QTest::newRow("failed run of a published courseware") << "failed"
                                                              << "" << true << std::optional(publishedLesson);
        QTest::newRow("running on a published courseware") << "running"
                                                           << "" << true << std::optional(publishedLesson);
        // A result id on a job that has not succeeded gives no card when nothing is published.
        QTest::newRow("awaiting approval with an id, nothing published") << "awaiting_approval"
                                                                         << "l_new" << false << none;
    }

    void publishedLesson()
    {
        QFETCH(QString, job);
        QFETCH(QString, resultId);
        QFETCH(bool, published);
        QFETCH(std::optional<CardLesson>, expected);

        LogicalCourseware courseware;
        courseware.id = QStringLiteral("lc1");
        if (published)
            courseware.lesson = LogicalCourseware::PublishedLesson{
                QStringLiteral("l_pub"), QStringLiteral("已发布的课"), QStringLiteral("published")};
        std::optional<AgentThread> record;
        if (job != u"none") {
            record = threadOf(QStringLiteral("standard"));
            if (job != u"-") {
                AgentJob latest;
                latest.id = QStringLiteral("j1");
                latest.state = job;
                // An empty resultId leaves resultLessonId unset, not set to empty text.
                if (!resultId.isEmpty())
                    latest.resultLessonId = resultId;
                record->latestJob = latest;
            }
        }
        QCOMPARE(CourseAgentPublishedCard::lessonFor(record, courseware), expected);
        // The conversation shows its card section exactly when lessonFor finds a lesson, so one
        // row checks both.
        QCOMPARE(CourseAgentConversation::sectionsFor(record, courseware).publishedCard, expected.has_value());
    }

    // "开始学习" pushes the lesson on top of the screens the student came through.
    void startLearningPushesTheLesson()
    {
        ShellStore shell;
        shell.setPath(courseAgentPath());
        CourseAgentPublishedCard card(shell);
        // The click below pushes a route built from the lesson's id alone, so the long title does
        // not affect the path.
        card.setLesson(CardLesson{QStringLiteral("l_42"), QStringLiteral("一个很长很长的课程标题")});
        QCOMPARE(card.startButton()->title(), QStringLiteral("开始学习"));
        QCOMPARE(card.startButton()->symbol(), std::optional<QString>(QStringLiteral("arrow.right")));
        card.startButton()->click();
        std::vector<DetailRoute> expected = courseAgentPath();
        expected.push_back(DetailRoute::lesson(QStringLiteral("l_42")));
        // The screens already on the path stay below the new lesson. Nothing is replaced.
        QCOMPARE(shell.path(), expected);
    }

    // A long title stays on one line, cut with an ellipsis, its whole text in the tooltip.
    void longTitleIsElided()
    {
        ShellStore shell;
        CourseAgentPublishedCard card(shell);
        const QString title = QString(200, QChar(u'课'));
        card.setLesson(CardLesson{QStringLiteral("l1"), title});
        // Five hundred pixels cannot fit 200 characters, so the title has to be elided.
        card.resize(500, 120);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        ClampedText *text = card.titleText();
        // linesAt at the widget's own width gives the lines as laid out. Exactly one line means
        // the title is clamped.
        const QStringList lines = text->linesAt(text->width());
        QCOMPARE(lines.size(), 1);
        // U+2026 is the horizontal ellipsis character.
        QVERIFY(lines.front().endsWith(QChar(0x2026)));
        QVERIFY(lines.front().size() < title.size());
        QCOMPARE(toolTipText(text), title);
        // A height under two lines shows that the widget itself is sized for one line, not just
        // its text.
        QVERIFY(text->height() < 2 * text->fontMetrics().height());
    }

    // Through the pane against the service: a succeeded, published courseware shows its header,
    // the agent's message and the card of its lesson, which the button opens; a courseware with a
    // lesson but no thread shows the card as its whole main section.
    void paneShowsThreadAndCard_data()
    {
        QTest::addColumn<bool>("withThread");
        QTest::newRow("in the conversation") << true;
        QTest::newRow("the whole main section") << false;
    }

    void paneShowsThreadAndCard()
    {
        QFETCH(bool, withThread);
        // An empty thread list leaves the courseware without a thread, so the card must stand
        // alone as the main section. The other row relies on the service's default answers
        // including a thread.
        if (!withThread)
            service->answer("GET", "agent-threads", 200, Json{{"items", Json::array()}});
        ShellStore shell;
        shell.setPath(courseAgentPath());
        // No second argument is given and the callback does nothing. Only the shell matters here,
        // as the target of navigation.
        CourseAgentConversation pane(
            QStringLiteral("lc_pharm_ch3"), std::nullopt, [] {}, shell);
        pane.resize(1000, 800);
        pane.show();
        // The pane loads from the service asynchronously, so the test waits, with long timeouts,
        // first for the Workspace view and then for loading to end.
        QTRY_COMPARE_WITH_TIMEOUT(pane.view(), CourseAgentConversation::View::Workspace, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.store().isLoading(), 15000);
        const LogicalCourseware courseware = *pane.store().courseware();
        // Both rows rely on the service's courseware already having a published lesson.
        QVERIFY(courseware.lesson);

        if (withThread) {
            const AgentThread &record = *pane.store().thread();
            auto *content = pane.findChild<CourseAgentThreadContent *>();
            QVERIFY(content && content->isVisibleTo(&pane));
            QCOMPARE(content->titleLabel()->text(), record.title);
            // One bubble is shown for each message in the stored thread.
            QCOMPARE(content->bubbles().size(), record.messages.size());
            QVERIFY(pane.section(QStringLiteral("agentPublishedCard"))->isVisibleTo(&pane));
        } else {
            QVERIFY(!pane.store().thread());
            QVERIFY(!pane.findChild<CourseAgentThreadContent *>());
        }
        auto *card = pane.findChild<CourseAgentPublishedCard *>();
        QVERIFY(card && card->isVisibleTo(&pane));
        // The expected lesson comes from the same lessonFor rule, so the test checks that the pane
        // applies it and does not hard-code an id.
        const std::optional<CardLesson> lesson = CourseAgentPublishedCard::lessonFor(pane.store().thread(), courseware);
        QVERIFY(lesson);
        QCOMPARE(card->lesson(), *lesson);
        // In both rows the card's title is the published lesson's, as lessonFor gives whenever a
        // published lesson exists.
        QCOMPARE(card->lesson().title, courseware.lesson->title);

        card->startButton()->click();
        QCOMPARE(shell.path().size(), courseAgentPath().size() + 1);
        QCOMPARE(shell.path().back(), DetailRoute::lesson(lesson->id));
        // Resets the service's overrides so the next row and later tests start from its default
        // answers.
        service->clearFaults();
    }
};

// Entry point for the test binary. The moc include after it is needed because the class declares
// Q_OBJECT inside this source file.
ORVANE_TEST_MAIN(TestCourseAgentThread)
#include "tst_courseagentthread.moc"
