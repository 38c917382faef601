/*
 * Drives the inbox column end to end: each test builds a real inbox store over the local study
 * service, builds the pane on it for the signed-in viewer, awaits the store's load, and then
 * checks the rows, tabs, empty states and error state the pane shows. The helpers in the anonymous
 * namespace write inbox answers in the service's JSON shape, so a test can swap the seeded list
 * for its own with `service->answer` before loading. `rowNames` reads back the thread ids the pane
 * currently shows. `tearDownTest` resets the pane before the store it was built on, after every
 * test.
 */
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/PillTextField.h"
#include "features/messages/DMInboxPane.h"
#include "features/messages/DMTabPill.h"
#include "features/messages/DMThreadRow.h"
#include "features/messages/MessagesInboxStore.h"
#include "features/messages/MessagesTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// A person with fixed initials "X" and null program, year and avatar, so rows built from it differ
// only by id and name.
Json person(const char *id, const char *name)
{
    return Json{{"id", id},           {"name", name},          {"initials", "X"},
                {"program", nullptr}, {"year_label", nullptr}, {"avatar_url", nullptr}};
}

// The id joins sender and body, so ("u_a", "hi") gives "m_u_ahi"; `read` picks between a fixed
// read time and a null read_at, which decides whether an incoming last message counts as unread.
Json message(const char *sender, const char *body, bool read)
{
    return Json{{"id", std::string("m_") + sender + body},
                {"sender_id", sender},
                {"body", body},
                {"created_at", "2024-03-05T08:00:00Z"},
                {"read_at", read ? Json("2024-03-05T08:05:00Z") : Json(nullptr)}};
}

// One inbox row as the service writes it; `unread` null leaves the count out.
Json row(const char *id, const char *state, Json other, Json last, Json unread, Json request = nullptr)
{
    // `request` defaults to null and is still written, as an explicit null field, for threads
    // without a message request.
    Json out{{"id", id},
             {"relationship_state", state},
             {"updated_at", "2024-03-05T08:00:00Z"},
             {"other_user", std::move(other)},
             {"last_message", std::move(last)},
             {"request", std::move(request)}};
    // rowMarks passes 100, 0 and nullptr here to cover a counted row, a zero count and a row with
    // no unread_count at all.
    if (!unread.is_null())
        out["unread_count"] = unread;
    return out;
}

Json listOf(Json items)
{
    // The size is read before `items` is moved into the object, whose state after the move cannot
    // be relied on.
    const auto total = items.size();
    return Json{{"items", std::move(items)}, {"total", total}};
}

QStringList rowNames(const DMInboxPane &pane)
{
    QStringList names;
    // Reads the pane's own filtered list, not its widgets, so the order and content follow the
    // current tab and search.
    for (const InboxThread &thread : pane.shownThreads())
        names << thread.thread.id;
    return names;
}

} // namespace

// The inbox column on a real store against the local service.
class TestDMInboxPane : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<MessagesInboxStore> m_inbox;
    std::unique_ptr<DMInboxPane> m_pane;

    // The pane is built and sized before the load is awaited; a test that wants other answers or
    // failures must set them on `service` before calling this.
    void loadPane()
    {
        m_inbox = std::make_unique<MessagesInboxStore>();
        // `me` is the signed-in viewer, which lets the pane tell the viewer's own messages and
        // requests from incoming ones.
        m_pane = std::make_unique<DMInboxPane>(*m_inbox, me);
        m_pane->resize(340, 720);
        await(m_inbox->load());
    }

    void tearDownTest() override
    {
        m_pane.reset();
        m_inbox.reset();
    }

    // Sets the search text directly, without key events, on the field named "dmSearchField".
    void type(const QString &search) { child<PillTextField>(m_pane.get(), "dmSearchField")->setText(search); }

private Q_SLOTS:
    // The seeded threads, the AI correspondent's first with its mark; the incoming request waits
    // on the other tab, which counts it.
    void seededThreads()
    {
        loadPane();
        const QStringList names = rowNames(*m_pane);
        // The AI correspondent's thread leads the inbox tab.
        QCOMPARE(names.value(0), QStringLiteral("t_orvane_ai"));
        QVERIFY(names.contains(QStringLiteral("t_zhouyiming")));
        // The pending incoming request from this seeded thread stays off the inbox tab.
        QVERIFY(!names.contains(QStringLiteral("t_xuruonan")));
        DMThreadRow *ai = rowOf(m_pane.get(), QStringLiteral("t_orvane_ai"));
        QVERIFY(ai);
        QVERIFY(named<QWidget>(ai, "dmAvatarAI"));
        // The requests tab counts the one incoming request, even while the inbox tab is shown.
        QCOMPARE(child<DMTabPill>(m_pane.get(), "dmRequestsTab")->count(), 1);

        QSignalSpy selected(m_pane.get(), &DMInboxPane::threadSelected);
        DMThreadRow *zhou = rowOf(m_pane.get(), QStringLiteral("t_zhouyiming"));
        zhou->click();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("t_zhouyiming"));
        // Selecting makes the clicked row active and leaves the previously leading row inactive.
        QVERIFY(zhou->isActive());
        QVERIFY(!ai->isActive());

        child<DMTabPill>(m_pane.get(), "dmRequestsTab")->click();
        QCOMPARE(rowNames(*m_pane), QStringList{QStringLiteral("t_xuruonan")});
    }

    // The list's scroller shows even while every row fits.
    void scrollerAlwaysShown()
    {
        loadPane();
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
        auto *list = child<QScrollArea>(m_pane.get(), "dmThreadList");
        // A maximum of 0 shows that every row fits, so the bar's visibility cannot come from
        // overflow.
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
        QVERIFY(list->verticalScrollBar()->isVisible());
    }

    // What each row shows at its end and as its preview.
    void rowMarks()
    {
        // `untilCleared` keeps this answer for every fetch of the test, not only the first load.
        service->answer(
            "GET", "threads", 200,
            listOf(Json::array(
                {row("t_many", "active", person("u_a", "Alpha"), message("u_a", "hi", false), 100),
                 row("t_zero", "active", person("u_b", "Beta"), message("u_b", "unread", false), 0),
                 row("t_dot", "active", person("u_c", "Gamma"), message("u_c", "yo", false), nullptr),
                 row("t_own", "active", person("u_d", "Delta"), message("u_linzhixia", "mine", false), nullptr),
                 row("t_blank", "active", person("u_e", "Eps"), message("u_e", " \n ", true), 0),
                 row("t_nobody", "active", nullptr, message("u_f", "two\nlines", true), 0),
                 row("t_asked", "pending", person("u_g", "Zeta"), message("u_linzhixia", "please", true), 0,
                     Json{{"id", "mr_1"},
                          {"sender_id", "u_linzhixia"},
                          {"recipient_id", "u_g"},
                          {"state", "pending"}})})),
            {.times = StudyService::untilCleared});
        loadPane();
        struct Expected
        {
            const char *id;
            const char *count;   // the count shown, or null
            const char *badge;   // the mark's accessible name, or null
            const char *preview; // the row's preview line
        };
        // 100 unread shows "99+" while the mark's name keeps the true count; a zero count shows
        // nothing; a missing count with an unread incoming message shows only a dot; the viewer's
        // own last message, a blank body and an outgoing pending request get no mark, with
        // fallback previews for the last two; a newline in a preview becomes a space.
        const Expected expected[] = {
            {"t_many", "99+", "100 条未读", "hi"},
            {"t_zero", nullptr, nullptr, "unread"},
            {"t_dot", nullptr, "有未读消息", "yo"},
            {"t_own", nullptr, nullptr, "mine"},
            {"t_blank", nullptr, nullptr, "开始一段对话"},
            {"t_nobody", nullptr, nullptr, "two lines"},
            {"t_asked", nullptr, nullptr, "消息请求等待对方接受"},
        };
        for (const Expected &want : expected) {
            DMThreadRow *shown = rowOf(m_pane.get(), QString::fromLatin1(want.id));
            QVERIFY2(shown, want.id);
            auto *count = named<QLabel>(shown, "dmUnreadCount");
            auto *dot = named<QWidget>(shown, "dmUnreadDot");
            QCOMPARE(count ? count->text() : QString(), want.count ? QString::fromUtf8(want.count) : QString());
            // A row shows a count label or a dot, never both, so the mark is whichever of the two
            // exists.
            const QWidget *badge = count ? static_cast<QWidget *>(count) : dot;
            QCOMPARE(badge ? badge->accessibleName() : QString(),
                     want.badge ? QString::fromUtf8(want.badge) : QString());
            QVERIFY2(shown->accessibleName().endsWith(QString::fromUtf8(want.preview)), want.id);
        }
        // A thread without `other_user` is named by the fallback user name at the start of its
        // accessible name.
        QVERIFY(rowOf(m_pane.get(), QStringLiteral("t_nobody"))
                    ->accessibleName()
                    .startsWith(QStringLiteral("Orvane 用户，")));
    }

    // The search ignores case and blanks around it, spaces alone show every row, and a miss says
    // so on either tab; the requests count stays whatever the search.
    void search()
    {
        loadPane();
        const QStringList all = rowNames(*m_pane);
        // Blanks alone are treated as no search at all.
        type(QStringLiteral("   "));
        QCOMPARE(rowNames(*m_pane), all);
        // The text appears only in an older message of a seeded thread, so an empty result shows
        // the search does not reach past the last message.
        type(QStringLiteral("b203")); // in an earlier message only
        QVERIFY(rowNames(*m_pane).isEmpty());
        // The blanks around the text are trimmed before matching.
        type(QStringLiteral("  预习报告 "));
        QCOMPARE(rowNames(*m_pane), QStringList{QStringLiteral("t_zhouyiming")});
        // Upper case still finds the AI thread, so matching ignores case.
        type(QStringLiteral("ORVANE"));
        QCOMPARE(rowNames(*m_pane), QStringList{QStringLiteral("t_orvane_ai")});

        type(QStringLiteral("nothing like this"));
        QVERIFY(rowNames(*m_pane).isEmpty());
        QCOMPARE(m_pane->findChild<EmptyState *>()->titleLabel()->text(), QStringLiteral("没有匹配的会话"));
        child<DMTabPill>(m_pane.get(), "dmRequestsTab")->click();
        // The requests tab shows the same no-match title, so a search miss is reported on either
        // tab.
        QCOMPARE(m_pane->findChild<EmptyState *>()->titleLabel()->text(), QStringLiteral("没有匹配的会话"));
        QCOMPARE(child<DMTabPill>(m_pane.get(), "dmRequestsTab")->count(), 1);
    }

    void emptyInbox_data()
    {
        QTest::addColumn<bool>("onlyRequests");
        QTest::addColumn<QString>("title");
        QTest::newRow("no threads") << false << QStringLiteral("欢迎来到你的收件箱");
        QTest::newRow("only requests") << true << QStringLiteral("还没有对话");
    }
    void emptyInbox()
    {
        QFETCH(bool, onlyRequests);
        QFETCH(QString, title);
        // With no threads, or only a pending request, the inbox tab is empty either way; the title
        // tells the two cases apart.
        Json items = Json::array();
        if (onlyRequests)
            items.push_back(
                row("t_req", "pending", person("u_x", "Xu"), message("u_x", "hello", false), 1,
                    Json{{"id", "mr_x"}, {"sender_id", "u_x"}, {"recipient_id", "u_linzhixia"}, {"state", "pending"}}));
        service->answer("GET", "threads", 200, listOf(items), {.times = StudyService::untilCleared});
        loadPane();
        QCOMPARE(m_pane->findChild<EmptyState *>()->titleLabel()->text(), title);
        QSignalSpy compose(m_pane.get(), &DMInboxPane::composeRequested);
        // The compose button inside the empty state emits the same `composeRequested` as the
        // header's compose button.
        child<QAbstractButton>(m_pane.get(), "dmComposeEmptyButton")->click();
        QCOMPARE(compose.count(), 1);
        QCOMPARE(child<DMTabPill>(m_pane.get(), "dmRequestsTab")->count(), onlyRequests ? 1 : 0);
    }

    void composeGoesWithItsCase_data()
    {
        QTest::addColumn<bool>("tab");
        QTest::addColumn<QString>("title");
        QTest::newRow("another tab") << true << QStringLiteral("暂时没有消息请求");
        QTest::newRow("a search") << false << QStringLiteral("没有匹配的会话");
    }

    // The empty box kept across redraws still drops "撰写消息" where it is not offered, and brings
    // it back with the empty inbox.
    void composeGoesWithItsCase()
    {
        QFETCH(bool, tab);
        QFETCH(QString, title);
        service->answer("GET", "threads", 200, listOf(Json::array()), {.times = StudyService::untilCleared});
        loadPane();
        // An empty inbox on the inbox tab with no search offers the compose button.
        QVERIFY(named<QAbstractButton>(m_pane.get(), "dmComposeEmptyButton"));
        if (tab)
            m_pane->setTab(DMInboxTab::Requests);
        else
            type(QStringLiteral("陈"));
        QCOMPARE(m_pane->findChild<EmptyState *>()->titleLabel()->text(), title);
        // Neither an empty requests tab nor a search miss offers compose.
        QVERIFY(!named<QAbstractButton>(m_pane.get(), "dmComposeEmptyButton"));
        if (tab)
            m_pane->setTab(DMInboxTab::Inbox);
        else
            type(QString());
        // Going back to the inbox tab or clearing the search restores the welcome title and the
        // compose button.
        QCOMPARE(m_pane->findChild<EmptyState *>()->titleLabel()->text(), QStringLiteral("欢迎来到你的收件箱"));
        QSignalSpy compose(m_pane.get(), &DMInboxPane::composeRequested);
        child<QAbstractButton>(m_pane.get(), "dmComposeEmptyButton")->click();
        QCOMPARE(compose.count(), 1);
    }

    // A failed first load shows the failure; "重试" loads again and the rows come.
    void failedLoadRetries()
    {
        service->fail("GET", "threads", 500);
        loadPane();
        auto *failure = m_pane->findChild<ErrorState *>();
        QVERIFY(failure);
        QVERIFY(failure->retryButton());
        failure->retryButton()->click();
        QTRY_VERIFY(!m_pane->shownThreads().empty());
        // Two GETs: the failed first load and the one the retry button started.
        QCOMPARE(service->requestCount("GET", "threads"), std::size_t(2));
        QVERIFY(!m_pane->findChild<ErrorState *>());
    }

    // The failure's card stays while the pane is drawn again over it (another tab, a search): a
    // "重试" pressed before and released after still loads again.
    void retryOutlivesARedraw_data()
    {
        QTest::addColumn<bool>("tab");
        QTest::newRow("another tab") << true;
        QTest::newRow("a search") << false;
    }

    void retryOutlivesARedraw()
    {
        QFETCH(bool, tab);
        service->fail("GET", "threads", 500);
        loadPane();
        // Active, as the student's window is: the press gives the button focus.
        m_pane->show();
        m_pane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pane.get()));
        QPushButton *retry = m_pane->findChild<ErrorState *>()->retryButton();
        QTest::mousePress(retry, Qt::LeftButton);
        if (tab)
            m_pane->setTab(DMInboxTab::Requests);
        else
            type(QStringLiteral("陈"));
        // The press came before the redraw and the release after; a second GET shows the retry
        // survived the redraw.
        QTest::mouseRelease(retry, Qt::LeftButton);
        QTRY_COMPARE(service->requestCount("GET", "threads"), std::size_t(2));
    }

    // A poll that changes a row keeps the list where the student scrolled it.
    void pollKeepsScroll()
    {
        // Twelve rows where only the last one's message changes between answers, so a poll changes
        // one row.
        const auto rows = [](const char *last) {
            Json items = Json::array();
            for (int i = 0; i < 12; ++i) {
                const std::string id = "t_" + std::to_string(i);
                items.push_back(row(id.c_str(), "active", person(id.c_str(), "Name"),
                                    message("u_x", i == 11 ? last : "hello", true), 0));
            }
            return listOf(items);
        };
        service->answer("GET", "threads", 200, rows("first"));
        loadPane();
        // The shorter pane makes the twelve rows overflow, which the positive maximum below
        // confirms.
        m_pane->resize(340, 500);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
        QScrollBar *bar = child<QScrollArea>(m_pane.get(), "dmThreadList")->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();

        service->answer("GET", "threads", 200, rows("second"));
        // Fetching the store directly brings the second answer, as a poll would.
        await(m_inbox->fetch());
        QVERIFY(rowOf(m_pane.get(), QStringLiteral("t_11"))->accessibleName().endsWith(QStringLiteral("second")));
        // The bar is looked up again in case the list was rebuilt for the new answer.
        bar = child<QScrollArea>(m_pane.get(), "dmThreadList")->verticalScrollBar();
        QTRY_COMPARE(bar->value(), scrolled);
    }

    // The compose button and Ctrl+N both ask the screen for its sheet.
    void compose()
    {
        loadPane();
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowActive(m_pane.get()));
        QSignalSpy compose(m_pane.get(), &DMInboxPane::composeRequested);
        child<QAbstractButton>(m_pane.get(), "dmComposeButton")->click();
        // Ctrl+N is sent to the pane itself, which must be the active window for the shortcut to
        // reach it.
        QTest::keyClick(m_pane.get(), Qt::Key_N, Qt::ControlModifier);
        // A button's shortcut shows the press before it clicks.
        QTRY_COMPARE(compose.count(), 2);
    }
};

ORVANE_TEST_MAIN(TestDMInboxPane)
#include "tst_dminboxpane.moc"
