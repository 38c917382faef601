#include "app/ReduceMotion.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/NoticeLog.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "features/messages/DMConversationPane.h"
#include "features/messages/DMMessageEditor.h"
#include "features/messages/DMNewMessageSheet.h"
#include "features/messages/DMPersonProfileSheet.h"
#include "features/messages/DMPersonRow.h"
#include "features/messages/DMTabPill.h"
#include "features/messages/MessagesInboxStore.h"
#include "features/messages/MessagesScreens.h"
#include "features/messages/MessagesSheetTest.h"
#include "features/messages/MessagesTestSupport.h"
#include "features/messages/MessagesView.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "support/AppBus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

using namespace std::chrono_literals;

namespace {

const QString chen = QStringLiteral("t_chensiyuan");
const QString xu = QStringLiteral("t_xuruonan");

// One inbox row as the service writes it.
Json row(const char *id, const char *state, const char *other, int unread = 0, Json request = nullptr)
{
    return Json{{"id", id},
                {"relationship_state", state},
                {"other_user", Json{{"id", other}, {"name", "同学"}, {"initials", "T"}}},
                {"last_message", nullptr},
                {"unread_count", unread},
                {"is_orvane_ai", false},
                {"request", request}};
}

Json listOf(std::initializer_list<Json> rows)
{
    Json items = Json::array();
    for (const Json &one : rows)
        items.push_back(one);
    return Json{{"items", items}};
}

} // namespace

class TestMessagesView : public MessagesSheetTest
{
    Q_OBJECT

    std::unique_ptr<MessagesView> shownView(std::optional<QString> initial = std::nullopt)
    {
        auto view = std::make_unique<MessagesView>(*session, *shell, std::move(initial), *sleepClock);
        view->resize(1200, 800);
        view->show();
        return view;
    }

    // Both polls asleep: the inbox's and the open conversation's.
    bool bothAsleep() const { return sleepClock->pending().size() == 2; }

    std::size_t threadGets() { return service->requestsTo(QStringLiteral("/threads"), "GET").size(); }

    static DMConversationPane *pane(MessagesView &view) { return named<DMConversationPane>(&view, QString()); }

    static void pick(MessagesView &view, const QString &threadId)
    {
        Q_EMIT child<DMInboxPane>(&view, QStringLiteral("dmInboxPane"))->threadSelected(threadId);
    }

    static void handOver(const QVariantMap &userInfo) { Q_EMIT AppBus::instance().composeMessageTo(userInfo); }

    // A screen on the AI thread and zhou's, zhou's selected; then an inbox poll brings as many rows,
    // `other` in place of zhou's: the count stays, so the selection stays without its row.
    std::unique_ptr<MessagesView> selectionLeftTheInbox(const Json &other)
    {
        service->answer("GET", "threads", 200,
                        listOf({row("t_orvane_ai", "active", "orvane-intelligence"),
                                row("t_zhouyiming", "active", "u_zhouyiming")}));
        auto view = shownView();
        if (!QTest::qWaitFor([&] { return bothAsleep(); }))
            return view;
        pick(*view, zhou);
        if (!QTest::qWaitFor([&] { return bothAsleep(); }))
            return view;
        service->answer("GET", "threads", 200, listOf({row("t_orvane_ai", "active", "orvane-intelligence"), other}));
        sleepClock->advance(MessagesView::pollInterval);
        return view;
    }

private Q_SLOTS:
    // The destination as a student meets it: the inbox and the AI conversation, polled every 5 s
    // after each answer; Ctrl+N, a search, a person and a first message.
    void endToEnd()
    {
        ToastLog toasts(shell->toasts());
        auto view = shownView();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QVERIFY(shows(view.get(), QStringLiteral("正在载入消息…")));
        QTRY_VERIFY(bothAsleep());
        QCOMPARE(threadGets(), std::size_t(1));
        QCOMPARE(view->selectedThreadId(), std::optional<QString>(ai));
        QVERIFY(pane(*view));
        QCOMPARE(pane(*view)->threadId(), ai);
        QVERIFY(view->conversation().state().isLoaded());
        sleepClock->advance(4999ms);
        QVERIFY(bothAsleep()); // neither has woken
        sleepClock->advance(1ms);
        QTRY_COMPARE(threadGets(), std::size_t(2));
        QTRY_VERIFY(bothAsleep());

        QTest::keyClick(view.get(), Qt::Key_N, Qt::ControlModifier);
        // The compose button shows its press before it clicks.
        QTRY_VERIFY(view->composeSheet());
        DMNewMessageSheet *sheet = view->composeSheet();
        QTRY_VERIFY(sheet->people().isLoaded());
        service->clearLog();
        // Five keys: a slip taken back, then the name.
        QLineEdit *search = child<PillTextField>(sheet, QStringLiteral("dmNewMessageSearch"))->lineEdit();
        QTest::keyClick(search, Qt::Key_A);
        QTest::keyClick(search, Qt::Key_Backspace);
        for (const QChar c : QStringLiteral("韩晓鸥")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(search, &key);
        }
        QCOMPARE(search->text(), QStringLiteral("韩晓鸥"));
        const std::size_t polls = sleepClock->pending().size();
        sleepClock->advance(349ms);
        QCOMPARE(sleepClock->pending().size(), polls); // the search still waits
        sleepClock->advance(1ms);
        QCOMPARE(sleepClock->pending().size(), polls - 1);
        QTRY_COMPARE(service->requestsTo(QStringLiteral("/users"), "GET").size(), std::size_t(1));
        QVERIFY(QUrl::fromPercentEncoding(
                    QByteArray::fromStdString(service->requestsTo(QStringLiteral("/users"), "GET")[0]["query"]))
                    .contains(QStringLiteral("search=韩晓鸥")));
        QTRY_VERIFY(sheet->people().isLoaded() && sheet->people().value()->size() == 1);
        DMPersonRow *han = shownOf<DMPersonRow>(sheet).front();
        QCOMPARE(han->person().name, QStringLiteral("韩晓鸥"));
        QTest::mouseClick(han, Qt::LeftButton);
        QTest::keyClicks(child<DMMessageEditor>(sheet, QStringLiteral("dmNewMessageEditor"))->editor(),
                         QStringLiteral("  hi  "));
        std::optional<QString> selectedAtToast;
        QObject::connect(&shell->toasts(), &Toasts::changed, view.get(),
                         [&] { selectedAtToast = view->selectedThreadId(); });
        QTest::mouseClick(child<PillButton>(sheet, QStringLiteral("dmNewMessageSend")), Qt::LeftButton);
        QTRY_VERIFY(toasts.contains(QStringLiteral("消息请求已发送")));
        const auto posts = service->requestsTo(QStringLiteral("/message-requests"), "POST");
        QCOMPARE(posts.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(StudyService::bodyOf(posts[0]).dump()),
                 QStringLiteral("{\"recipient_id\":\"u_hanxiaoou\",\"body\":\"hi\"}"));
        QVERIFY(!view->composeSheet() || !view->composeSheet()->isVisible());
        QCOMPARE(threadGets(), std::size_t(1)); // the inbox again, once the service took the request
        const std::optional<InboxThread> created = view->inbox().threadWithUser(QStringLiteral("u_hanxiaoou"));
        QVERIFY(created);
        QCOMPARE(selectedAtToast, std::optional<QString>(created->thread.id));
        QCOMPARE(view->selectedThreadId(), std::optional<QString>(created->thread.id));
        QCOMPARE(view->tab(), DMInboxTab::Inbox);
    }

    // Every thread request of the shell builds a new screen on its thread; the destination alone,
    // a fresh one without it.
    void shellBuildsAFreshScreen()
    {
        ScreenRegistry screens;
        registerMessagesScreens(screens);
        MainSplitView split(*session, *shell, screens);
        split.resize(1400, 900);
        split.show();
        shell->open(DetailRoute::thread(zhou));
        auto *first = qobject_cast<MessagesView *>(split.currentScreen());
        QVERIFY(first);
        QCOMPARE(first->selectedThreadId(), std::optional<QString>(zhou));
        QTRY_COMPARE(first->conversation().threadId(), std::optional<QString>(zhou));
        const QPointer<MessagesView> firstScreen(first);

        shell->open(DetailRoute::thread(zhou));
        auto *second = qobject_cast<MessagesView *>(split.currentScreen());
        QVERIFY(second && second != first);
        QCOMPARE(second->selectedThreadId(), std::optional<QString>(zhou));

        shell->select(AppDestination::Messages);
        auto *third = qobject_cast<MessagesView *>(split.currentScreen());
        QVERIFY(third && third != second);
        QCOMPARE(third->selectedThreadId(), std::optional<QString>());
        QTRY_VERIFY(!firstScreen);
        QTRY_COMPARE(third->selectedThreadId(), std::optional<QString>(ai));
    }

    // A thread handed over opens before the inbox arrives and stays selected without a row.
    void handedThreadStays()
    {
        service->answer("GET", "threads", 200, listOf({row("t_chensiyuan", "active", "u_chensiyuan")}),
                        {.hold = "inbox"});
        auto view = shownView(zhou);
        QTRY_COMPARE(view->conversation().threadId(), std::optional<QString>(zhou));
        QVERIFY(!view->inbox().state().isLoaded());
        QCOMPARE(pane(*view)->threadId(), zhou);
        service->release("inbox");
        QTRY_VERIFY(view->inbox().state().isLoaded());
        QCOMPARE(view->selectedThreadId(), std::optional<QString>(zhou));
        QVERIFY(pane(*view));
        QCOMPARE(pane(*view)->threadId(), zhou);
    }

    void firstSelection_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the tab's first") << QByteArray() << ai << QString();
        QTest::newRow("only a request: the first of all")
            << QByteArray(listOf({row("t_xuruonan", "pending", "u_xuruonan", 1,
                                      Json{{"id", "mr_x"},
                                           {"sender_id", "u_xuruonan"},
                                           {"recipient_id", "u_linzhixia"},
                                           {"state", "pending"}})})
                              .dump()
                              .c_str())
            << xu << QString();
        QTest::newRow("empty") << QByteArray("{\"items\":[]}") << QString() << QStringLiteral("欢迎来到你的收件箱");
    }

    // Without a handed-over thread the first inbox selects the tab's first row, else the first of
    // all, else nothing: then the welcome with its compose button.
    void firstSelection()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, selected);
        QFETCH(QString, shown);
        if (!rows.isEmpty())
            service->answer("GET", "threads", 200, parseJson(rows));
        auto view = shownView();
        QVERIFY(shows(view.get(), QStringLiteral("正在载入消息…")));
        QTRY_VERIFY(view->inbox().state().isLoaded());
        QCOMPARE(view->selectedThreadId(), selected.isEmpty() ? std::optional<QString>() : std::optional(selected));
        if (!selected.isEmpty())
            QCOMPARE(pane(*view)->threadId(), selected);
        if (!shown.isEmpty()) {
            QVERIFY(!shows(view.get(), QStringLiteral("正在载入消息…")));
            QVERIFY(shows(view.get(), shown));
            QVERIFY(shownWith<PillButton>(child<QWidget>(view.get(), QStringLiteral("dmPlaceholder")),
                                          QStringLiteral("撰写消息")));
        }
    }

    // The selected row left the inbox while the count stayed: "选择一条消息" until the student picks.
    void rowsButNoneSelected()
    {
        auto view = selectionLeftTheInbox(row("t_chensiyuan", "active", "u_chensiyuan"));
        QTRY_VERIFY(view->inbox().thread(chen));
        QVERIFY(shows(view.get(), QStringLiteral("选择一条消息")));
        QVERIFY(!pane(*view));
        QVERIFY(shownWith<PillButton>(view.get(), QStringLiteral("撰写消息")));
    }

    void emptyInboxComposeOutlivesARedraw_data()
    {
        const Json request =
            Json{{"id", "mr_x"}, {"sender_id", "u_xuruonan"}, {"recipient_id", "u_linzhixia"}, {"state", "pending"}};
        const Json another =
            Json{{"id", "mr_c"}, {"sender_id", "u_chensiyuan"}, {"recipient_id", "u_linzhixia"}, {"state", "pending"}};
        const Json xuAsks = row("t_xuruonan", "pending", "u_xuruonan", 1, request);
        const Json chenAsks = row("t_chensiyuan", "pending", "u_chensiyuan", 1, another);
        QTest::addColumn<QByteArray>("before"); // the inbox the screen opens on
        QTest::addColumn<QByteArray>("after");  // the next poll's inbox; none for a search
        QTest::addColumn<QString>("search");    // typed instead of a poll
        QTest::addColumn<QString>("title");     // what the box says once drawn again
        const QByteArray none = Json{{"items", Json::array()}}.dump().c_str();
        QTest::newRow("a poll brings a request")
            << none << QByteArray(listOf({xuAsks}).dump().c_str()) << QString() << QStringLiteral("还没有对话");
        QTest::newRow("a poll brings another request")
            << QByteArray(listOf({xuAsks}).dump().c_str()) << QByteArray(listOf({xuAsks, chenAsks}).dump().c_str())
            << QString() << QStringLiteral("还没有对话");
        QTest::newRow("a search of spaces")
            << none << QByteArray() << QStringLiteral("  ") << QStringLiteral("欢迎来到你的收件箱");
    }

    // The inbox column's "撰写消息" pressed before its box is drawn again and released after still
    // opens the new-message sheet, once.
    void emptyInboxComposeOutlivesARedraw()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, search);
        QFETCH(QString, title);
        service->answer("GET", "threads", 200, parseJson(before));
        if (!after.isEmpty())
            service->answer("GET", "threads", 200, parseJson(after), {.times = StudyService::untilCleared});
        auto view = shownView();
        // Every poll asleep: the inbox's, and the conversation's once a request is selected.
        QTRY_VERIFY(view->inbox().state().isLoaded() &&
                    sleepClock->pending().size() == (view->selectedThreadId() ? 2u : 1u));
        const std::size_t rows = view->inbox().state().value()->size();
        QTest::mousePress(child<QAbstractButton>(view.get(), QStringLiteral("dmComposeEmptyButton")), Qt::LeftButton);
        if (after.isEmpty()) {
            child<PillTextField>(view.get(), QStringLiteral("dmSearchField"))->setText(search);
        } else {
            sleepClock->advance(MessagesView::pollInterval);
            QTRY_COMPARE(view->inbox().state().value()->size(), rows + 1);
        }
        QVERIFY(shows(child<QWidget>(view.get(), QStringLiteral("dmInboxEmpty")), title));
        // The release lands on the button on show by then.
        QTest::mouseRelease(child<QAbstractButton>(view.get(), QStringLiteral("dmComposeEmptyButton")), Qt::LeftButton);
        QVERIFY(view->composeSheet());
        QCOMPARE(view->findChildren<DMNewMessageSheet *>().size(), 1);
    }

    // The placeholder's "撰写消息" pressed while "选择一条消息" shows, released after a poll emptied
    // the inbox and the placeholder says "欢迎来到你的收件箱", still opens the sheet, once.
    void placeholderComposeOutlivesAPoll()
    {
        auto view = selectionLeftTheInbox(row("t_chensiyuan", "active", "u_chensiyuan"));
        QTRY_VERIFY(view->inbox().thread(chen) && bothAsleep());
        QVERIFY(shows(child<QWidget>(view.get(), QStringLiteral("dmPlaceholder")), QStringLiteral("选择一条消息")));
        service->answer("GET", "threads", 200, Json{{"items", Json::array()}}, {.times = StudyService::untilCleared});
        QTest::mousePress(child<QAbstractButton>(view.get(), QStringLiteral("dmPlaceholderCompose")), Qt::LeftButton);
        sleepClock->advance(MessagesView::pollInterval);
        QTRY_VERIFY(view->inbox().state().value()->empty());
        QVERIFY(
            shows(child<QWidget>(view.get(), QStringLiteral("dmPlaceholder")), QStringLiteral("欢迎来到你的收件箱")));
        // The release lands on the button on show by then.
        QTest::mouseRelease(child<QAbstractButton>(view.get(), QStringLiteral("dmPlaceholderCompose")), Qt::LeftButton);
        QVERIFY(view->composeSheet());
        QCOMPARE(view->findChildren<DMNewMessageSheet *>().size(), 1);
    }

    void handOff_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("thread");
        QTest::addColumn<int>("tab");
        QTest::newRow("active thread") << QStringLiteral("u_zhouyiming") << zhou << int(DMInboxTab::Inbox);
        QTest::newRow("incoming request") << QStringLiteral("u_xuruonan") << xu << int(DMInboxTab::Requests);
    }

    // A person handed over before the inbox arrives: their thread, once it has.
    void handOff()
    {
        QFETCH(QString, userId);
        QFETCH(QString, thread);
        QFETCH(int, tab);
        auto view = shownView();
        child<PillTextField>(view.get(), QStringLiteral("dmSearchField"))->setText(QStringLiteral("周"));
        QCOMPARE(view->search(), QStringLiteral("周"));
        handOver({{QStringLiteral("userId"), userId}});
        QVERIFY(!view->inbox().state().isLoaded());
        QTRY_COMPARE(view->selectedThreadId(), std::optional<QString>(thread));
        QCOMPARE(int(view->tab()), tab);
        QCOMPARE(view->search(), QString());
        QCOMPARE(child<PillTextField>(view.get(), QStringLiteral("dmSearchField"))->text(), QString());
        QCOMPARE(service->requestsTo(QStringLiteral("/users/") + userId, "GET").size(), std::size_t(0));
    }

    // Only a rejected thread with the person: they are looked up and the sheet opens on them.
    void handOffWithoutAThread()
    {
        auto view = shownView();
        QTRY_VERIFY(view->inbox().state().isLoaded());
        handOver({{QStringLiteral("userId"), QStringLiteral("u_songjiahe")}, {QStringLiteral("name"), 7}});
        QTRY_VERIFY(view->composeSheet());
        QCOMPARE(service->requestsTo(QStringLiteral("/users/u_songjiahe"), "GET").size(), std::size_t(1));
        QCOMPARE(view->composeSheet()->recipient()->name, QStringLiteral("宋嘉禾"));
        QVERIFY(shows(view->composeSheet(), QStringLiteral("宋嘉禾")));
    }

    void handOffIgnoredOrRefused_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<QString>("toast");
        QTest::newRow("unknown person") << QVariantMap{{QStringLiteral("userId"), QStringLiteral("u_nobody")}}
                                        << QStringLiteral("该用户暂时不可用。");
        QTest::newRow("empty") << QVariantMap{{QStringLiteral("userId"), QString()}} << QString();
        QTest::newRow("not text") << QVariantMap{{QStringLiteral("userId"), 42}} << QString();
        QTest::newRow("absent") << QVariantMap{{QStringLiteral("name"), QStringLiteral("u_zhouyiming")}} << QString();
    }

    void handOffIgnoredOrRefused()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(QString, toast);
        ToastLog toasts(shell->toasts());
        auto view = shownView();
        handOver(userInfo);
        QTRY_VERIFY(bothAsleep());
        if (!toast.isEmpty())
            QTRY_COMPARE(toasts.last(), std::optional<QString>(toast));
        else
            QVERIFY(toasts.texts().empty());
        QVERIFY(!view->composeSheet());
        QCOMPARE(view->selectedThreadId(), std::optional<QString>(ai));
        QCOMPARE(service->requestsTo(QStringLiteral("/users/u_nobody"), "GET").size(),
                 std::size_t(toast.isEmpty() ? 0 : 1));
    }

    // The new-message sheet's send ends only once the inbox has come again: with that answer held,
    // no toast shows, the sheet stays and the selection is the old one; released, the new thread
    // is selected on "全部消息" before the toast.
    void sentRequestWaitsForTheInbox()
    {
        ToastLog toasts(shell->toasts());
        auto view = shownView();
        QTRY_VERIFY(bothAsleep());
        child<DMInboxPane>(view.get(), QStringLiteral("dmInboxPane"))->findChild<DMTabPill *>("dmRequestsTab")->click();
        QCOMPARE(view->tab(), DMInboxTab::Requests);
        handOver({{QStringLiteral("userId"), QStringLiteral("u_hanxiaoou")}});
        QTRY_VERIFY(view->composeSheet());
        DMNewMessageSheet *sheet = view->composeSheet();
        child<DMMessageEditor>(sheet, QStringLiteral("dmNewMessageEditor"))->setText(QStringLiteral("hi"));
        const std::optional<QString> before = view->selectedThreadId();
        service->holdAnswer("GET", "threads", "inbox");
        child<PillButton>(sheet, QStringLiteral("dmNewMessageSend"))->click();
        QTRY_COMPARE(service->heldCount("inbox"), 1);
        QCOMPARE(service->requestsTo(QStringLiteral("/message-requests"), "POST").size(), std::size_t(1));
        QVERIFY(toasts.texts().empty());
        QVERIFY(sheet->isVisible());
        QCOMPARE(view->selectedThreadId(), before);

        service->release("inbox");
        QTRY_VERIFY(toasts.contains(QStringLiteral("消息请求已发送")));
        const std::optional<InboxThread> created = view->inbox().threadWithUser(QStringLiteral("u_hanxiaoou"));
        QVERIFY(created);
        QCOMPARE(view->selectedThreadId(), std::optional<QString>(created->thread.id));
        QCOMPARE(view->tab(), DMInboxTab::Inbox);
        QTRY_VERIFY(!view->composeSheet() || !view->composeSheet()->isVisible());
    }

    // A tab change applies the selection rule: with nothing selected the tab's first row is; a
    // selection among the loaded rows stays on either tab.
    void tabChangeReselects()
    {
        const Json request{
            {"id", "mr_x"}, {"sender_id", "u_xuruonan"}, {"recipient_id", "u_linzhixia"}, {"state", "pending"}};
        auto view = selectionLeftTheInbox(row("t_xuruonan", "pending", "u_xuruonan", 1, request));
        QTRY_VERIFY(view->inbox().thread(xu));
        QCOMPARE(view->selectedThreadId(), std::optional<QString>(zhou));
        QVERIFY(!pane(*view));

        auto *inboxPane = child<DMInboxPane>(view.get(), QStringLiteral("dmInboxPane"));
        inboxPane->findChild<DMTabPill *>("dmRequestsTab")->click();
        QCOMPARE(view->tab(), DMInboxTab::Requests);
        QCOMPARE(view->selectedThreadId(), std::optional<QString>(xu));
        inboxPane->findChild<DMTabPill *>("dmInboxTab")->click();
        QCOMPARE(view->tab(), DMInboxTab::Inbox);
        QCOMPARE(view->selectedThreadId(), std::optional<QString>(xu));
    }

    // "查看主页" in the conversation's header opens the person's profile sheet, which loads them.
    void profileButtonOpensTheProfile()
    {
        auto view = shownView();
        QTRY_VERIFY(bothAsleep());
        pick(*view, zhou);
        QTRY_VERIFY(named<QAbstractButton>(pane(*view), "dmProfileButton"));
        QVERIFY(!view->profileSheet());
        child<QAbstractButton>(pane(*view), "dmProfileButton")->click();
        QTRY_VERIFY(view->profileSheet());
        QVERIFY(view->profileSheet()->isVisible());
        QTRY_VERIFY(view->profileSheet()->state().isLoaded());
        QCOMPARE(view->profileSheet()->state().value()->id, QStringLiteral("u_zhouyiming"));
        QCOMPARE(service->requestsTo(QStringLiteral("/users/u_zhouyiming"), "GET").size(), std::size_t(1));
    }

    // Each conversation keeps its unsent text while the student goes to another and back.
    void draftsPerThread()
    {
        auto view = shownView();
        QTRY_VERIFY(bothAsleep());
        pick(*view, zhou);
        auto editorOf = [&] { return named<DMMessageEditor>(pane(*view), QString()); };
        QCOMPARE(pane(*view)->threadId(), zhou);
        QTRY_VERIFY(editorOf());
        QTest::keyClicks(editorOf()->editor(), QStringLiteral("draft A"));
        pick(*view, chen);
        QCOMPARE(pane(*view)->threadId(), chen);
        QTRY_VERIFY(editorOf());
        QCOMPARE(editorOf()->text(), QString());
        pick(*view, zhou);
        QTRY_VERIFY(editorOf());
        QCOMPARE(editorOf()->text(), QStringLiteral("draft A"));
    }

    void draftComesBack_data()
    {
        QTest::addColumn<bool>("failedSend");
        QTest::newRow("another conversation and back") << false;
        QTest::newRow("a failed send shown later") << true;
    }

    // A draft that comes back into the composer of a pane built anew goes on after its last
    // character: "X" typed then sends "draftX".
    void draftComesBack()
    {
        QFETCH(bool, failedSend);
        ToastLog toasts(shell->toasts());
        auto view = shownView();
        QTRY_VERIFY(bothAsleep());
        auto editorOf = [&] { return named<DMMessageEditor>(pane(*view), QString()); };
        pick(*view, chen);
        QTRY_VERIFY(editorOf());
        QTest::keyClicks(editorOf()->editor(), QStringLiteral("draft"));
        if (failedSend) {
            service->holdAnswer("POST", "threads/t_chensiyuan/messages", "send", 1, 500);
            QTest::keyClick(editorOf()->editor(), Qt::Key_Return);
            QCOMPARE(editorOf()->text(), QString());
            QTRY_COMPARE(service->heldCount("send"), 1);
        }
        pick(*view, zhou);
        QTRY_VERIFY(editorOf());
        if (failedSend) {
            service->release("send");
            QTRY_COMPARE(toasts.texts().size(), std::size_t(1));
            QCOMPARE(editorOf()->text(), QString());
        }
        pick(*view, chen);
        QTRY_VERIFY(editorOf());
        QCOMPARE(editorOf()->text(), QStringLiteral("draft"));
        QTest::keyClicks(editorOf()->editor(), QStringLiteral("X"));
        QCOMPARE(editorOf()->text(), QStringLiteral("draftX"));
        QTest::keyClick(editorOf()->editor(), Qt::Key_Return);
        QTRY_VERIFY(!view->conversation().isSending() && view->conversation().state().value() &&
                    view->conversation().state().value()->back().body == QStringLiteral("draftX"));
    }

    void changeOutlivesAnEarlierInboxFetch_data()
    {
        QTest::addColumn<QString>("threadId");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("unread");
        QTest::newRow("accepted request") << QStringLiteral("t_xuruonan") << QStringLiteral("dmAcceptButton")
                                          << QStringLiteral("active") << qint64(1);
        QTest::newRow("declined request") << QStringLiteral("t_xuruonan") << QStringLiteral("dmRejectButton")
                                          << QStringLiteral("rejected") << qint64(1);
        QTest::newRow("read receipt") << zhou << QString() << QStringLiteral("active") << qint64(0);
    }

    // An inbox fetch the service answered before the student's answer to a request (or before a
    // read receipt) lands after it: the row keeps what the student did, and is not put back
    // under the requests (nor made unread) until the next poll.
    void changeOutlivesAnEarlierInboxFetch()
    {
        QFETCH(QString, threadId);
        QFETCH(QString, action);
        QFETCH(QString, state);
        QFETCH(qint64, unread);
        ToastLog toasts(shell->toasts());
        const bool receipt = action.isEmpty();
        if (receipt)
            service->hold("POST", "threads/t_zhouyiming/read", "receipt");
        auto view = shownView(threadId);
        if (receipt) {
            // The receipt waits; the inbox, loaded with the row unread, sleeps.
            QTRY_VERIFY(service->heldCount("receipt") == 1 && view->inbox().state().isLoaded() &&
                        sleepClock->pending().size() == 1);
            QCOMPARE(view->inbox().thread(zhou)->unreadCount.value_or(-1), qint64(1));
        } else {
            QTRY_VERIFY(bothAsleep());
            QTRY_VERIFY(child<QAbstractButton>(pane(*view), action.toUtf8().constData())->isEnabled());
        }
        // The next inbox fetch: its answer is the service's as the request arrives, sent later.
        service->holdAnswer("GET", "threads", "inbox");
        sleepClock->advance(MessagesView::pollInterval);
        QTRY_COMPARE(service->heldCount("inbox"), 1);

        if (receipt) {
            service->release("receipt");
            QTRY_COMPARE(view->inbox().thread(zhou)->unreadCount.value_or(-1), qint64(0));
        } else {
            child<QAbstractButton>(pane(*view), action.toUtf8().constData())->click();
            QTRY_COMPARE(toasts.texts().size(), std::size_t(1));
            QCOMPARE(view->inbox().thread(threadId)->thread.relationshipState, state);
        }
        service->release("inbox");
        QTRY_VERIFY(bothAsleep());
        const InboxThread shown = *view->inbox().thread(threadId);
        QCOMPARE(shown.thread.relationshipState, state);
        QVERIFY(!ids(view->inbox().requests(me)).contains(threadId));
        QCOMPARE(shown.unreadCount.value_or(-1), unread);
    }

    void blockedRow_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("blocked") << QStringLiteral("blocked");
        QTest::newRow("active") << QStringLiteral("active");
    }

    // A blocked row sets the store's flag before the conversation opens; no receipt goes out and
    // the row keeps what the inbox says. An active one: the receipt clears the unread count at once.
    void blockedRow()
    {
        QFETCH(QString, state);
        const bool blocked = state == QStringLiteral("blocked");
        service->answer("GET", "threads", 200,
                        listOf({row("t_zhouyiming", state.toUtf8().constData(), "u_zhouyiming", 1)}));
        auto view = shownView();
        std::optional<bool> blockedAtOpen;
        QObject::connect(&view->conversation(), &DMConversationStore::changed, view.get(), [&] {
            if (!blockedAtOpen && view->conversation().threadId() == zhou)
                blockedAtOpen = view->conversation().isBlocked();
        });
        QTRY_VERIFY(bothAsleep());
        QCOMPARE(view->selectedThreadId(), std::optional<QString>(zhou));
        QCOMPARE(blockedAtOpen, std::optional<bool>(blocked));
        QCOMPARE(view->conversation().isBlocked(), blocked);
        const std::size_t receipts = service->requestsTo(QStringLiteral("/threads/t_zhouyiming/read"), "POST").size();
        QCOMPARE(receipts, std::size_t(blocked ? 0 : 1));
        const InboxThread shown = *view->inbox().thread(zhou);
        QCOMPARE(shown.unreadCount, std::optional<qint64>(blocked ? 1 : 0));
        QCOMPARE(shown.thread.relationshipState, std::optional<QString>(state));
        QCOMPARE(threadGets(), std::size_t(1)); // the count fell without another inbox call
    }

    // The open conversation is fetched again, silently, 5 s after each tick; picking another
    // thread starts its poll over, and the one before is asked for no more.
    void conversationPoll()
    {
        const auto transcriptGets = [this](const char *thread) {
            return service->requestCount("GET", std::string("threads/") + thread + "/messages");
        };
        auto view = shownView();
        QTRY_VERIFY(bothAsleep());
        QCOMPARE(transcriptGets("t_orvane_ai"), std::size_t(1));
        bool showedLoading = false;
        QObject::connect(&view->conversation(), &DMConversationStore::changed, view.get(),
                         [&] { showedLoading = showedLoading || view->conversation().state().isLoading(); });
        sleepClock->advance(MessagesView::pollInterval);
        QTRY_COMPARE(transcriptGets("t_orvane_ai"), std::size_t(2));
        QTRY_VERIFY(bothAsleep());
        QVERIFY(!showedLoading);

        sleepClock->advance(2s);
        pick(*view, zhou);
        QTRY_VERIFY(bothAsleep());
        QCOMPARE(transcriptGets("t_zhouyiming"), std::size_t(1));
        sleepClock->advance(3s); // the inbox's tick, not yet the new thread's
        QTRY_VERIFY(bothAsleep());
        QCOMPARE(transcriptGets("t_zhouyiming"), std::size_t(1));
        sleepClock->advance(2s);
        QTRY_COMPARE(transcriptGets("t_zhouyiming"), std::size_t(2));
        QTRY_VERIFY(bothAsleep());
        QCOMPARE(transcriptGets("t_orvane_ai"), std::size_t(2));
    }

    // Polls that come due while the sign-out tells the service send nothing: no call follows the
    // logout, and the sign-out ends in "signed out", not "expired".
    void pollsEndWithTheSignOut()
    {
        auto view = shownView();
        QTRY_VERIFY(bothAsleep());
        NoticeLog notices(*session);
        service->clearLog();
        service->hold("POST", "auth/logout", "held");
        session->signOut();
        QTRY_COMPARE(service->requestCount("POST", "auth/logout"), std::size_t(1));
        sleepClock->advance(MessagesView::pollInterval);
        service->release("held");
        QTRY_COMPARE_WITH_TIMEOUT(session->phase(), Session::Phase::signedOut(), 20000);
        QCoreApplication::sendPostedEvents();
        const QStringList after = service->callsAfter(QStringLiteral("/auth/logout"));
        QVERIFY2(after.isEmpty(), qPrintable(after.join(QStringLiteral(", "))));
        QVERIFY(!notices.contains(QStringLiteral("登录状态已过期，请重新登录。")));
    }

    void signOutCancelsTheInboxFetch_data()
    {
        QTest::addColumn<bool>("rowsOnShow");
        QTest::newRow("the first load") << false;
        QTest::newRow("a poll over rows on show") << true;
    }
    // Signing out ends the inbox fetch under way, held at the service with rows nobody has seen.
    // The inbox keeps what it showed (a first load its "loading", until the sign-out's screen
    // replaces this one; a poll its rows) and shows no failure; the fetch lets go of the service,
    // so its answer, let go in turn, lands nowhere; and nothing is asked again.
    void signOutCancelsTheInboxFetch()
    {
        QFETCH(bool, rowsOnShow);
        ToastLog toasts(shell->toasts());
        NoticeLog notices(*session);
        std::unique_ptr<MessagesView> view;
        if (rowsOnShow) {
            view = shownView();
            QTRY_VERIFY(bothAsleep());
        }
        service->answer("GET", "threads", 200, listOf({row("t_late", "active", "u_late")}), {.hold = "inbox"});
        if (rowsOnShow)
            sleepClock->advance(MessagesView::pollInterval);
        else
            view = shownView();
        QTRY_COMPARE(service->heldCount("inbox"), 1);
        const MessagesInboxStore &inbox = view->inbox();
        QCOMPARE(inbox.state().isLoaded(), rowsOnShow);
        // What the inbox shows at each publish: the same as before the cancel, whatever it publishes.
        const auto shownNow = [&inbox] {
            if (const auto *rows = inbox.state().value())
                return ids(*rows);
            return inbox.state().isFailed() ? QStringLiteral("failed: ") + inbox.state().message()
                                            : QStringLiteral("loading");
        };
        const QString shownBefore = shownNow();
        QStringList published;
        connect(&inbox, &MessagesInboxStore::changed, view.get(), [&] { published << shownNow(); });

        service->hold("POST", "auth/logout", "logout");
        session->signOut();
        QTRY_COMPARE(service->requestCount("POST", "auth/logout"), std::size_t(1));
        // The fetch has closed its connection: the service stopped holding it, its gate still shut.
        QTRY_COMPARE(service->heldCount("inbox"), 0);
        // The inbox poll sleeps again once the cancelled fetch has ended (and the open
        // conversation's too, when there is one).
        QTRY_COMPARE(sleepClock->pending().size(), std::size_t(rowsOnShow ? 2 : 1));
        const auto showsAsBefore = [&] {
            QCOMPARE(shownNow(), shownBefore);
            QVERIFY2(published.count(shownBefore) == published.size(), qPrintable(published.join(u'|')));
            QVERIFY(!view->findChild<ErrorState *>());
            if (rowsOnShow)
                QVERIFY(!rowOf(view.get(), QStringLiteral("t_late")));
            else
                QVERIFY(shows(view.get(), QStringLiteral("正在载入会话…")));
        };
        showsAsBefore();
        if (QTest::currentTestFailed())
            return;

        service->release("inbox");
        service->release("logout");
        QTRY_COMPARE(session->phase(), Session::Phase::signedOut());
        QCoreApplication::sendPostedEvents();
        showsAsBefore();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!sleepClock->isSleeping());
        const auto joined = [](const std::vector<QString> &texts) {
            return QStringList(texts.begin(), texts.end()).join(QStringLiteral(", "));
        };
        QVERIFY2(toasts.texts().empty(), qPrintable(joined(toasts.texts())));
        QVERIFY2(notices.texts().empty(), qPrintable(joined(notices.texts())));
        const QStringList after = service->callsAfter(QStringLiteral("/auth/logout"));
        QVERIFY2(after.isEmpty(), qPrintable(after.join(QStringLiteral(", "))));
    }

    void pollsStop_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the screen hidden") << QStringLiteral("hidden");
        QTest::newRow("signed out") << QStringLiteral("signed out");
        QTest::newRow("the screen gone") << QStringLiteral("gone");
    }

    // Hidden, signed out or gone, the screen leaves nothing asleep and asks nothing more; shown
    // again, it polls again.
    void pollsStop()
    {
        QFETCH(QString, how);
        auto view = shownView();
        QTRY_VERIFY(bothAsleep());
        if (how == QLatin1String("hidden"))
            view->hide();
        else if (how == QLatin1String("signed out"))
            Q_EMIT AppBus::instance().signedOut();
        else
            view.reset();
        QVERIFY(!sleepClock->isSleeping());
        service->clearLog();
        sleepClock->advance(20s);
        QVERIFY(!sleepClock->isSleeping());
        QCOMPARE(service->log().size(), std::size_t(0));
        if (how != QLatin1String("hidden"))
            return;
        view->show();
        QTRY_VERIFY(bothAsleep());
    }
};

ORVANE_TEST_MAIN(TestMessagesView)
#include "tst_messagesview.moc"
