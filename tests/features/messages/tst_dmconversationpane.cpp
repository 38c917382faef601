#include "app/ShellStore.h"
#include "app/WebLinks.h"
#include "common/Await.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/PillButton.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/sheet/LinkButton.h"
#include "features/messages/DMBubble.h"
#include "features/messages/DMComposer.h"
#include "features/messages/DMConversationPane.h"
#include "features/messages/DMConversationStore.h"
#include "features/messages/DMDrafts.h"
#include "features/messages/DMMessageEditor.h"
#include "features/messages/DMOrvaneReplyStatus.h"
#include "features/messages/MessagesTestSupport.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace {

Json studentPerson(const char *id, const char *name)
{
    return Json{{"id", id},          {"name", name},         {"initials", "X"},
                {"program", "药学"}, {"year_label", "大三"}, {"avatar_url", nullptr}};
}

// A conversation as the service answers it: the thread's row and no messages.
Json conversation(const char *id, const char *state, Json other, Json request = nullptr, Json aiAccess = nullptr)
{
    Json thread{{"id", id},
                {"relationship_state", state},
                {"updated_at", "2024-03-05T08:00:00Z"},
                {"other_user", std::move(other)},
                {"last_message", nullptr},
                {"request", std::move(request)},
                {"unread_count", 0}};
    if (!aiAccess.is_null()) {
        thread["is_orvane_ai"] = true;
        thread["ai_access"] = std::move(aiAccess);
    }
    return Json{{"thread", std::move(thread)}, {"items", Json::array()}};
}

// A conversation of `count` messages, the two people taking turns, fifty a day up to today.
Json longConversation(int count)
{
    Json answer = conversation("t_long", "active", studentPerson("u_x", "X"));
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-(count / 50));
    for (int index = 0; index < count; ++index) {
        const std::string body = index % 3 ? "好的" : "半衰期和清除率是什么关系？能不能再举一个例子，考试时怎么写？";
        answer["items"].push_back(
            Json{{"id", "m" + std::to_string(index)},
                 {"sender_id", index % 2 ? "u_x" : "u_linzhixia"},
                 {"body", body},
                 {"created_at",
                  start.addSecs(qint64(index / 50) * 86400 + (index % 50) * 60).toString(Qt::ISODate).toStdString()}});
    }
    return answer;
}

QString bannerText(QWidget *pane)
{
    if (auto *note = named<SpacedText>(pane, "dmBannerText"))
        return note->text();
    if (auto *title = named<QLabel>(pane, "dmRequestTitle"))
        return title->text();
    return QString();
}

} // namespace

// The conversation pane on a real store against the local service.
class TestDMConversationPane : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<ShellStore> m_shell;
    std::unique_ptr<Outliving<DMConversationStore>> m_store;
    std::shared_ptr<DMDrafts> m_drafts;
    std::unique_ptr<DMConversationPane> m_pane;

    void setUpTest() override
    {
        m_shell = std::make_unique<ShellStore>();
        m_store = std::make_unique<Outliving<DMConversationStore>>();
        m_drafts = std::make_shared<DMDrafts>();
    }

    void tearDownTest() override
    {
        LinkButton::setOpener({});
        m_pane.reset();
        m_store.reset();
        m_drafts.reset();
        m_shell.reset();
    }

    void openPane(const QString &threadId, bool blocked = false)
    {
        m_pane = std::make_unique<DMConversationPane>(threadId, std::nullopt, *m_store, me, m_drafts, *m_shell);
        m_pane->resize(640, 720);
        (*m_store)->setBlocked(blocked);
        await((*m_store)->open(threadId));
    }

    bool hasComposer() const { return named<DMComposer>(m_pane.get(), "dmComposer"); }

    DMComposer *composer() const { return child<DMComposer>(m_pane.get(), "dmComposer"); }

private Q_SLOTS:
    // One banner by the conversation's state, and the composer only while it is active.
    void banners_data()
    {
        QTest::addColumn<QString>("threadId");
        QTest::addColumn<Json>("answer");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("composes");
        const Json none;
        QTest::newRow("active") << "t_zhouyiming" << none << false << QString() << true;
        QTest::newRow("incoming request")
            << "t_xuruonan" << none << false << QStringLiteral("接受来自 许若楠 的消息？") << false;
        QTest::newRow("outgoing request")
            << "t_out"
            << conversation(
                   "t_out", "pending", studentPerson("u_x", "X"),
                   Json{{"id", "mr_o"}, {"sender_id", "u_linzhixia"}, {"recipient_id", "u_x"}, {"state", "pending"}})
            << false << QStringLiteral("对方接受消息请求前，只能发送一条消息。请求已发送，对方接受后就能继续聊天。")
            << false;
        QTest::newRow("rejected") << "t_songjiahe" << none << false
                                  << QStringLiteral("这次消息请求未被接受，无法继续发送。") << false;
        QTest::newRow("blocked over active")
            << "t_zhouyiming" << none << true << QStringLiteral("目前无法互动。你可以在对方资料中检查屏蔽设置。")
            << false;
        QTest::newRow("other state") << "t_odd" << conversation("t_odd", "archived", studentPerson("u_x", "X")) << false
                                     << QStringLiteral("这个会话已经关闭了。") << false;
    }
    void banners()
    {
        QFETCH(QString, threadId);
        QFETCH(Json, answer);
        QFETCH(bool, blocked);
        QFETCH(QString, banner);
        QFETCH(bool, composes);
        if (!answer.is_null())
            service->answer("GET", "threads/" + threadId.toStdString() + "/messages", 200, answer,
                            {.times = StudyService::untilCleared});
        openPane(threadId, blocked);
        QCOMPARE(bannerText(m_pane.get()), banner);
        QCOMPARE(hasComposer(), composes);
        // A note's text starts level with the top of its symbol's circle.
        if (auto *note = named<QWidget>(m_pane.get(), "dmNoteBanner")) {
            m_pane->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
            auto *text = child<SpacedText>(note, "dmBannerText");
            auto *circle = text->parentWidget()->findChild<SurfaceWidget *>();
            QVERIFY(circle);
            QTRY_COMPARE(text->y(), circle->y());
        }
        if (!composes)
            return;
        QVERIFY(named<QAbstractButton>(m_pane.get(), "dmProfileButton"));
        QCOMPARE(child<QLabel>(m_pane.get(), "dmConversationSubtitle")->text(), QStringLiteral("药学 · 大三"));
    }

    // The AI thread: no profile, its own subtitle, and the upgrade banner only when the plan says
    // the AI will not answer.
    void aiThread_data()
    {
        QTest::addColumn<Json>("canReply");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("upgrade");
        QTest::newRow("can reply") << Json(true) << QStringLiteral("AI 助教 · 私信问答按实际用量消耗 Credits") << false;
        QTest::newRow("cannot") << Json(false) << QStringLiteral("AI 助教 · Free 可发送消息，升级 Plus 后获得 AI 回复")
                                << true;
        QTest::newRow("not said") << Json() << QStringLiteral("AI 助教 · Free 可发送消息，升级 Plus 后获得 AI 回复")
                                  << false;
    }
    void aiThread()
    {
        QFETCH(Json, canReply);
        QFETCH(QString, subtitle);
        QFETCH(bool, upgrade);
        Json access{{"plan", "free"}, {"plan_url", "https://elsewhere.example/plan"}};
        if (!canReply.is_null())
            access["can_reply"] = canReply;
        service->answer("GET", "threads/t_orvane_ai/messages", 200,
                        conversation("t_orvane_ai", "active",
                                     studentPerson("orvane-intelligence", "Orvane Intelligence"), nullptr, access),
                        {.times = StudyService::untilCleared});
        openPane(QStringLiteral("t_orvane_ai"));
        QVERIFY(!named<QAbstractButton>(m_pane.get(), "dmProfileButton"));
        QVERIFY(named<QWidget>(m_pane.get(), "dmAvatarAI"));
        QCOMPARE(child<QLabel>(m_pane.get(), "dmConversationSubtitle")->text(), subtitle);
        QCOMPARE(bool(named<QWidget>(m_pane.get(), "dmUpgradeBanner")), upgrade);
        QVERIFY(hasComposer());
        QCOMPARE(m_pane->findChild<EmptyState *>()->titleLabel()->text(), QStringLiteral("还没有消息"));
        if (!upgrade)
            return;
        QList<QUrl> opened;
        LinkButton::setOpener([&opened](const QUrl &url) { opened << url; });
        child<QAbstractButton>(m_pane.get(), "dmPlanButton")->click();
        QCOMPARE(opened, QList<QUrl>{WebLinks::plan()});
    }

    // Before any thread is known the header says "对话"; a thread without a person "Orvane 用户".
    void headerWithoutPerson()
    {
        m_pane = std::make_unique<DMConversationPane>(QString(), std::nullopt, *m_store, me, m_drafts, *m_shell);
        QCOMPARE(child<QLabel>(m_pane.get(), "dmConversationName")->text(), QStringLiteral("对话"));
        QVERIFY(!hasComposer());
        m_pane.reset();
        service->answer("GET", "threads/t_nobody/messages", 200, conversation("t_nobody", "active", nullptr),
                        {.times = StudyService::untilCleared});
        openPane(QStringLiteral("t_nobody"));
        QCOMPARE(child<QLabel>(m_pane.get(), "dmConversationName")->text(), QStringLiteral("Orvane 用户"));
        QVERIFY(!named<QAbstractButton>(m_pane.get(), "dmProfileButton"));
    }

    // A poll keeps each message's bubble, and with it the text the student selected.
    void pollKeepsBubbles()
    {
        openPane(QStringLiteral("t_zhouyiming"));
        DMBubble *before = nullptr;
        for (DMBubble *bubble : m_pane->findChildren<DMBubble *>())
            if (bubble->message().id == QLatin1String("m_zy_3"))
                before = bubble;
        QVERIFY(before);
        before->textView()->selectAll();
        await((*m_store)->markReadIfNeeded(me)); // the other person's messages change: read now
        await((*m_store)->fetch(QStringLiteral("t_zhouyiming"), true));
        QVERIFY((*m_store)->state().value()->at(2).readAt);
        QVERIFY(m_pane->findChildren<DMBubble *>().contains(before));
        QCOMPARE(before->message().readAt, (*m_store)->state().value()->at(2).readAt);
        QVERIFY(before->textView()->textCursor().hasSelection());
    }

    // A poll that fails for another reason while "重试" is held keeps the card: it tells the new
    // reason, and the release still loads again.
    void retryOutlivesAPoll()
    {
        service->fail("GET", "threads/t_zhouyiming/messages", 500);
        openPane(QStringLiteral("t_zhouyiming"));
        m_pane->show();
        m_pane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pane.get()));
        const QString first = (*m_store)->state().message();
        QPushButton *retry = m_pane->findChild<ErrorState *>()->retryButton();
        QTest::mousePress(retry, Qt::LeftButton);
        service->fail("GET", "threads/t_zhouyiming/messages", 404);
        await((*m_store)->fetch(QStringLiteral("t_zhouyiming"), true));
        QVERIFY((*m_store)->state().isFailed());
        QVERIFY((*m_store)->state().message() != first);
        QVERIFY(shows(m_pane.get(), (*m_store)->state().message()));
        QTest::mouseRelease(retry, Qt::LeftButton);
        QTRY_COMPARE(service->requestCount("GET", "threads/t_zhouyiming/messages"), std::size_t(3));
    }

    // A long conversation opens on its newest messages with about a screenful of bubbles built;
    // scrolled to its start it shows the first ones, and no more are built than a screen needs.
    void longConversationBuildsWhatIsSeen()
    {
        service->answer("GET", "threads/t_long/messages", 200, longConversation(2000),
                        {.times = StudyService::untilCleared});
        openPane(QStringLiteral("t_long"));
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
        auto *transcript = child<QScrollArea>(m_pane.get(), "dmTranscript");
        QScrollBar *scroll = transcript->verticalScrollBar();
        const auto built = [&] { return m_pane->findChildren<DMBubble *>(); };
        const auto shown = [&](const QString &id) {
            for (DMBubble *bubble : built()) {
                const QRect inView(bubble->mapTo(transcript->viewport(), QPoint()), bubble->size());
                if (bubble->message().id == id && transcript->viewport()->rect().intersects(inView))
                    return true;
            }
            return false;
        };
        QTRY_COMPARE(scroll->value(), scroll->maximum());
        QTRY_VERIFY(shown(QStringLiteral("m1999")));
        // A bubble is at least a line and its padding high: a screen holds fewer than this many.
        const int screenful = transcript->viewport()->height() / 40 + 1;
        QVERIFY2(built().size() <= 2 * screenful, qPrintable(QString::number(built().size())));

        scroll->triggerAction(QAbstractSlider::SliderToMinimum);
        QTRY_VERIFY(shown(QStringLiteral("m0")));
        QVERIFY2(built().size() <= 2 * screenful, qPrintable(QString::number(built().size())));
    }

    // Return held down on "hi": the first press sends, its repeats find nothing left to send, and
    // no line break is left behind in the field.
    void heldReturnSendsOnce()
    {
        openPane(QStringLiteral("t_zhouyiming"));
        composer()->setDraft(QStringLiteral("hi"));
        QPlainTextEdit *edit = composer()->editor()->editor();
        edit->moveCursor(QTextCursor::End);
        for (const bool repeat : {false, true, true}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
            QCoreApplication::sendEvent(edit, &press);
        }
        QCOMPARE(composer()->draft(), QString());
        QTRY_VERIFY(!(*m_store)->isSending());
        QCOMPARE(service->requestCount("POST", "threads/t_zhouyiming/messages"), std::size_t(1));
        QCOMPARE((*m_store)->state().value()->back().body, QStringLiteral("hi"));
    }

    // Blanks are not sent and stay in the field.
    void blankDraftStays()
    {
        openPane(QStringLiteral("t_zhouyiming"));
        composer()->setDraft(QStringLiteral("  \n "));
        QTest::keyClick(composer()->editor()->editor(), Qt::Key_Return);
        QCOMPARE(m_drafts->text(QStringLiteral("t_zhouyiming")), QStringLiteral("  \n "));
        QCOMPARE(service->requestCount("POST", "threads/t_zhouyiming/messages"), std::size_t(0));
    }

    // A failed send gives the text back before what was typed since, as a toast and under the field.
    void failedSendRestoresDraft()
    {
        openPane(QStringLiteral("t_zhouyiming"));
        ToastLog toasts(m_shell->toasts());
        service->fail("POST", "threads/t_zhouyiming/messages", 500);
        composer()->setDraft(QStringLiteral(" sent "));
        QTest::keyClick(composer()->editor()->editor(), Qt::Key_Return);
        QCOMPARE(composer()->draft(), QString());
        composer()->setDraft(QStringLiteral("new"));
        QTRY_COMPARE(toasts.texts().size(), std::size_t(1));
        QCOMPARE(composer()->draft(), QStringLiteral("sent\nnew"));
        auto *error = child<QLabel>(m_pane.get(), "dmSendError");
        QVERIFY(!error->isHidden());
        QCOMPARE(std::optional(error->text()), toasts.last());
    }

    // While an input method composes, the send button does what Return does: nothing. The text
    // and the composition stay, and nothing goes out.
    void sendWaitsForTheComposition()
    {
        openPane(QStringLiteral("t_zhouyiming"));
        composer()->setDraft(QStringLiteral("hello"));
        QPlainTextEdit *edit = composer()->editor()->editor();
        edit->moveCursor(QTextCursor::End);
        QInputMethodEvent preedit(QStringLiteral("ni"), {});
        QCoreApplication::sendEvent(edit, &preedit);
        composer()->sendButton()->click();
        QVERIFY(!(*m_store)->isSending());
        QCOMPARE(composer()->draft(), QStringLiteral("hello"));
        QCOMPARE(edit->textCursor().block().layout()->preeditAreaText(), QStringLiteral("ni"));
        QCOMPARE(service->requestCount("POST", "threads/t_zhouyiming/messages"), std::size_t(0));
    }

    void failedSendDuringComposition_data()
    {
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("text");
        QTest::newRow("committed") << QStringLiteral("你") << QStringLiteral("hello\n你");
        QTest::newRow("given up") << QString() << QStringLiteral("hello");
    }
    // A send that fails while an input method composes gives its text back once the composition
    // has ended, before what the composition brought.
    void failedSendDuringComposition()
    {
        QFETCH(QString, commit);
        QFETCH(QString, text);
        openPane(QStringLiteral("t_zhouyiming"));
        ToastLog toasts(m_shell->toasts());
        service->holdAnswer("POST", "threads/t_zhouyiming/messages", "send", 1, 500);
        composer()->setDraft(QStringLiteral("hello"));
        QPlainTextEdit *edit = composer()->editor()->editor();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(composer()->draft(), QString());
        QTRY_COMPARE(service->heldCount("send"), 1);
        QInputMethodEvent preedit(QStringLiteral("ni"), {});
        QCoreApplication::sendEvent(edit, &preedit);

        service->release("send");
        QTRY_COMPARE(toasts.texts().size(), std::size_t(1));
        QCOMPARE(edit->textCursor().block().layout()->preeditAreaText(), QStringLiteral("ni"));
        QInputMethodEvent end;
        end.setCommitString(commit);
        QCoreApplication::sendEvent(edit, &end);
        QCOMPARE(composer()->draft(), text);
        QCOMPARE(m_drafts->text(QStringLiteral("t_zhouyiming")), text);
    }

    void failedSendGoesBackInFront_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("text");
        QTest::newRow("keys during the send")
            << false << QStringLiteral("ab") << QString() << QStringLiteral("hello\nab");
        QTest::newRow("composition committed after the failure")
            << false << QString() << QStringLiteral("你") << QStringLiteral("hello\n你");
        QTest::newRow("keys in a pane built anew")
            << true << QStringLiteral("ab") << QString() << QStringLiteral("hello\nab");
        QTest::newRow("composition in a pane built anew")
            << true << QString() << QStringLiteral("你") << QStringLiteral("hello\n你");
    }
    // A failed send's text comes back in front of what the student typed meanwhile, whose caret
    // and undo stay, so typing goes on where it was and the next Return sends both. The same in a
    // pane built anew while the send hung (another conversation opened, then this one again),
    // where an input method composing when the failure arrives does not overwrite the text.
    void failedSendGoesBackInFront()
    {
        QFETCH(bool, rebuilt);
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        QFETCH(QString, text);
        const QString thread = QStringLiteral("t_zhouyiming");
        openPane(thread);
        ToastLog toasts(m_shell->toasts());
        service->holdAnswer("POST", "threads/t_zhouyiming/messages", "send", 1, 500);
        composer()->setDraft(QStringLiteral("hello"));
        QTest::keyClick(composer()->editor()->editor(), Qt::Key_Return);
        QTRY_COMPARE(service->heldCount("send"), 1);
        if (rebuilt) {
            m_pane.reset();
            await((*m_store)->open(QStringLiteral("t_chensiyuan")));
            openPane(thread);
            QVERIFY((*m_store)->isSending());
        }
        QPlainTextEdit *edit = composer()->editor()->editor();
        QTest::keyClicks(edit, typed);
        QInputMethodEvent preedit(QStringLiteral("ni"), {});
        if (!committed.isEmpty())
            QCoreApplication::sendEvent(edit, &preedit);

        service->release("send");
        QTRY_COMPARE(toasts.texts().size(), std::size_t(1));
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        if (!committed.isEmpty())
            QCoreApplication::sendEvent(edit, &commit);
        QCOMPARE(composer()->draft(), text);
        QCOMPARE(edit->textCursor().position(), text.size());
        QVERIFY(edit->document()->isUndoAvailable());

        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(m_drafts->text(thread), text + u'x');
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(composer()->draft(), QString());
        QTRY_VERIFY(!(*m_store)->isSending());
        QCOMPARE((*m_store)->state().value()->back().body, text + u'x');
    }

    // The send outlives its pane and its screen: the text goes back to its own thread's draft.
    void failedSendAfterThePaneWent()
    {
        openPane(QStringLiteral("t_zhouyiming"));
        ToastLog toasts(m_shell->toasts());
        service->fail("POST", "threads/t_zhouyiming/messages", 500);
        composer()->setDraft(QStringLiteral("sent"));
        QTest::keyClick(composer()->editor()->editor(), Qt::Key_Return);
        m_pane.reset();
        m_store.reset();
        QTRY_COMPARE(toasts.texts().size(), std::size_t(1));
        QCOMPARE(m_drafts->text(QStringLiteral("t_zhouyiming")), QStringLiteral("sent"));
    }

    void answerRequest_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("banner");
        QTest::newRow("accepted") << true << false << QStringLiteral("已接受消息请求") << QString();
        QTest::newRow("accept failed") << true << true << QStringLiteral("无法接受消息请求，请稍后再试。")
                                       << QStringLiteral("接受来自 许若楠 的消息？");
        QTest::newRow("rejected") << false << false << QStringLiteral("已拒绝消息请求")
                                  << QStringLiteral("这次消息请求未被接受，无法继续发送。");
        QTest::newRow("reject failed") << false << true << QStringLiteral("无法拒绝消息请求，请稍后再试。")
                                       << QStringLiteral("接受来自 许若楠 的消息？");
    }
    // Either answer shows its loading, then its toast; a taken one goes to the inbox row and
    // changes the banner (and a taken acceptance brings the composer), a refused one leaves the
    // question for another try.
    void answerRequest()
    {
        QFETCH(bool, accept);
        QFETCH(bool, fails);
        QFETCH(QString, toast);
        QFETCH(QString, banner);
        openPane(QStringLiteral("t_xuruonan"));
        ToastLog toasts(m_shell->toasts());
        QSignalSpy changed(m_pane.get(), &DMConversationPane::threadChanged);
        const std::string path = std::string("message-requests/mr_xuruonan/") + (accept ? "accept" : "reject");
        if (fails)
            service->fail("POST", path, 500);
        child<QAbstractButton>(m_pane.get(), accept ? "dmAcceptButton" : "dmRejectButton")->click();
        QVERIFY(child<PillButton>(m_pane.get(), "dmAcceptButton")->isLoading());
        QVERIFY(!child<PillButton>(m_pane.get(), "dmRejectButton")->isEnabled());
        QTRY_COMPARE(toasts.texts().size(), std::size_t(1));
        QCOMPARE(toasts.last(), std::optional(toast));
        QCOMPARE(service->requestCount("POST", path), std::size_t(1));
        QCOMPARE(changed.count(), fails ? 0 : 1);
        QCOMPARE(hasComposer(), accept && !fails);
        QCOMPARE(bannerText(m_pane.get()), banner);
    }

    // In the AI thread each of the viewer's messages with a reply state has its card, the AI's
    // replies none. A retry shows its card busy until it ends; a refused one is told as a toast,
    // and the card keeps the state it had.
    void aiReplyRetry()
    {
        Json answer = conversation("t_orvane_ai", "active", studentPerson("orvane-intelligence", "Orvane Intelligence"),
                                   nullptr, Json{{"can_reply", true}});
        answer["items"] = Json::array({Json{{"id", "m_mine"},
                                            {"sender_id", "u_linzhixia"},
                                            {"body", "为什么？"},
                                            {"ai_reply", {{"state", "failed"}}}},
                                       Json{{"id", "m_reply"},
                                            {"sender_id", "orvane-intelligence"},
                                            {"body", "**因为**"},
                                            {"ai_reply", {{"state", "failed"}}}}});
        service->answer("GET", "threads/t_orvane_ai/messages", 200, answer, {.times = StudyService::untilCleared});
        openPane(QStringLiteral("t_orvane_ai"));
        m_pane->show();
        QTRY_COMPARE(m_pane->findChildren<DMOrvaneReplyStatus *>().size(), 1);
        ToastLog toasts(m_shell->toasts());
        service->fail("POST", "threads/t_orvane_ai/messages/m_mine/ai-retry", 500, {.hold = "retry"});
        child<QAbstractButton>(m_pane.get(), "dmRetryButton")->click();
        QTRY_VERIFY(child<PillButton>(m_pane.get(), "dmRetryButton")->isLoading());
        service->release("retry");
        QTRY_COMPARE(toasts.texts().size(), std::size_t(1));
        QCOMPARE(toasts.last(), std::optional(QStringLiteral("服务端返回了错误（500）。")));
        QVERIFY(!child<PillButton>(m_pane.get(), "dmRetryButton")->isLoading());
        QCOMPARE(m_pane->findChildren<DMOrvaneReplyStatus *>().front()->kind(), DMOrvaneReplyStatus::Kind::Failed);
    }
};

ORVANE_TEST_MAIN(TestDMConversationPane)
#include "tst_dmconversationpane.moc"
