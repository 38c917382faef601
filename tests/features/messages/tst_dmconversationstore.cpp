#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TaskEnd.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/messages/DMConversationStore.h"
#include "features/messages/MessagesTestSupport.h"

#include <QStringList>
#include <QTest>

using namespace std::chrono_literals;

namespace {

QString ids(const DMConversationStore &store)
{
    QStringList seen;
    if (const auto *messages = store.state().value()) {
        for (const ChatMessage &message : *messages)
            seen << message.id;
    }
    return seen.join(u',');
}

QString bodies(const DMConversationStore &store)
{
    QStringList seen;
    if (const auto *messages = store.state().value()) {
        for (const ChatMessage &message : *messages)
            seen << message.body;
    }
    return seen.join(u',');
}

// Awaits `task` and keeps what it returned, for a call launched to run beside the test.
template<class T> QCoro::Task<void> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> into)
{
    T value = co_await task;
    *into = std::move(value);
}

} // namespace

class TestDMConversationStore : public SignedInServiceTest
{
    Q_OBJECT

    void opened(DMConversationStore &store, const QString &threadId)
    {
        await(store.open(threadId));
        QVERIFY2(store.state().isLoaded(), qPrintable(store.state().message()));
    }

    std::size_t receipts() { return service->requestsTo(QStringLiteral("/read"), "POST").size(); }

private Q_SLOTS:
    // Opening shows "loading", then the thread, its AI access and each message's reply state.
    void openShowsTheThread()
    {
        DMConversationStore store;
        QCoro::Task<void> opening = store.open(QStringLiteral("t_orvane_ai"));
        QVERIFY(store.state().isLoading());
        QCOMPARE(store.threadId(), QStringLiteral("t_orvane_ai"));
        await(std::move(opening));
        QCOMPARE(ids(store), QStringLiteral("m_ai_1,m_ai_2"));
        QCOMPARE(store.relationshipState(), QStringLiteral("active"));
        QVERIFY(store.aiAccess());
        QCOMPARE(store.aiAccess()->canReply, true);

        opened(store, QStringLiteral("t_xuruonan"));
        QVERIFY(!store.aiAccess());
        QVERIFY(store.isIncomingRequest(me));
        QVERIFY(!store.isOutgoingRequest(me));
        QCOMPARE(store.subtitle(), QStringLiteral("临床药学 · 大二"));
        store.setBlocked(true);
        QCOMPARE(store.relationshipState(), QStringLiteral("blocked"));
        QVERIFY(!store.isIncomingRequest(me));
    }

    void noThread()
    {
        DMConversationStore store;
        QCOMPARE(await(store.send(QStringLiteral("hi"))), QStringLiteral("请先选择一个会话。"));
        QCOMPARE(await(store.retryAI(QStringLiteral("m1"))), QStringLiteral("请先选择一个会话。"));
        QVERIFY(!await(store.respondToRequest(true)));
        QVERIFY(!await(store.markReadIfNeeded(me)));
        await(store.retry());
        QVERIFY(store.state().isIdle());
        QCOMPARE(service->log().size(), std::size_t(0));
    }

    // One send at a time: a second one is refused with a text, and the service hears one.
    void secondSendWhileOneRuns()
    {
        DMConversationStore store;
        opened(store, zhou);
        service->hold("POST", "threads/t_zhouyiming/messages", "first");
        QCoro::Task<std::optional<QString>> first = store.send(QStringLiteral("a"));
        QVERIFY(store.isSending());
        QCOMPARE(await(store.send(QStringLiteral("b"))), QStringLiteral("消息正在发送，请稍候。"));
        service->release("first");
        QCOMPARE(await(std::move(first)), std::optional<QString>());
        QVERIFY(!store.isSending());
        QCOMPARE(service->requestCount("POST", "threads/t_zhouyiming/messages"), std::size_t(1));
        QCOMPARE(bodies(store).split(u',').last(), QStringLiteral("a"));
    }

    // One AI retry at a time, whichever message it is for.
    void secondRetryWhileOneRuns()
    {
        DMConversationStore store;
        opened(store, QStringLiteral("t_orvane_ai"));
        service->hold("POST", "threads/t_orvane_ai/messages/*", "first");
        QCoro::Task<std::optional<QString>> first = store.retryAI(QStringLiteral("m_ai_1"));
        QCOMPARE(store.retryingMessageId(), QStringLiteral("m_ai_1"));
        QCOMPARE(await(store.retryAI(QStringLiteral("m_ai_2"))), QStringLiteral("正在重试，请稍候。"));
        service->release("first");
        QCOMPARE(await(std::move(first)), std::optional<QString>());
        QVERIFY(!store.retryingMessageId());
        QCOMPARE(store.aiReplies().at(QStringLiteral("m_ai_1")).state, QStringLiteral("queued"));
        QCOMPARE(service->requestCount("POST", "threads/t_orvane_ai/messages/m_ai_1/ai-retry"), std::size_t(1));
        QCOMPARE(service->requestCount("POST", "threads/t_orvane_ai/messages/m_ai_2/ai-retry"), std::size_t(0));
    }

    // Refusals become texts: the one code the error table lacks has its own, the rest the table's.
    void sendRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("user_relationship_unavailable")
            << "user_relationship_unavailable" << QStringLiteral("你们目前无法互动。请检查屏蔽设置。");
        QTest::newRow("only one message") << "only_one_message_allowed_until_request_is_accepted"
                                          << QStringLiteral("对方接受消息请求前，只能发送一条消息。");
        QTest::newRow("thread_is_not_active") << "thread_is_not_active" << QStringLiteral("这个会话已经关闭了。");
        QTest::newRow("credits") << "orvane_intelligence_credits_exhausted"
                                 << QStringLiteral("本期 Credits 已用完，升级方案或等待下个额度周期后继续。");
        QTest::newRow("unknown") << "something_else" << QStringLiteral("服务端返回了错误（409）。");
    }
    void sendRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        DMConversationStore store;
        opened(store, zhou);
        const Json refusal{{"detail", code.toStdString()}};
        service->answer("POST", "threads/t_zhouyiming/messages", 409, refusal);
        QCOMPARE(await(store.send(QStringLiteral("hi"))), text);
        QVERIFY(!store.isSending());
        QCOMPARE(ids(store), QStringLiteral("m_zy_1,m_zy_2,m_zy_3"));
        service->answer("POST", "threads/t_zhouyiming/messages/m_zy_1/ai-retry", 409, refusal);
        QCOMPARE(await(store.retryAI(QStringLiteral("m_zy_1"))), text);
        QVERIFY(!store.retryingMessageId());
    }

    // The message enters the transcript only with the service's answer, whatever was on show.
    void sendOverAFailedTranscript()
    {
        DMConversationStore store;
        service->fail("GET", "threads/t_zhouyiming/messages", 500);
        await(store.open(zhou));
        QVERIFY(store.state().isFailed());
        QCOMPARE(await(store.send(QStringLiteral("hi"))), std::optional<QString>());
        QVERIFY(store.state().isLoaded());
        QCOMPARE(bodies(store), QStringLiteral("hi"));
    }

    // Answers that arrive after another thread was opened change nothing of it. Each answer is
    // held until the last thread shows; the three are held side by side.
    void threadSwitchDuringActions()
    {
        DMConversationStore store;
        opened(store, zhou);
        service->holdAnswer("POST", "threads/t_zhouyiming/messages", "actions");
        auto sent = std::make_shared<std::optional<std::optional<QString>>>();
        const Launched sending = launch(keepResult(store.send(QStringLiteral("hi")), sent));
        QTRY_COMPARE(service->heldCount("actions"), 1);
        opened(store, QStringLiteral("t_orvane_ai"));
        QVERIFY(store.isSending());

        service->holdAnswer("POST", "threads/t_orvane_ai/messages/*", "actions");
        auto retried = std::make_shared<std::optional<std::optional<QString>>>();
        const Launched retrying = launch(keepResult(store.retryAI(QStringLiteral("m_ai_1")), retried));
        QTRY_COMPARE(service->heldCount("actions"), 2);
        opened(store, QStringLiteral("t_xuruonan"));

        service->holdAnswer("POST", "message-requests/mr_xuruonan/accept", "actions");
        auto accepted = std::make_shared<std::optional<bool>>();
        const Launched accepting = launch(keepResult(store.respondToRequest(true), accepted));
        QVERIFY(store.isResponding());
        QTRY_COMPARE(service->heldCount("actions"), 3);
        opened(store, QStringLiteral("t_songjiahe"));
        const QString shown = ids(store);
        QVERIFY(!sending.done() && !retrying.done() && !accepting.done());

        service->release("actions");
        QTRY_VERIFY(sending.done() && retrying.done() && accepting.done());
        // Neither tells of a failure: nothing of them is shown.
        QVERIFY(*sent && !**sent);
        QVERIFY(*retried && !**retried);
        QCOMPARE(*accepted, std::optional<bool>(true));
        QVERIFY(!store.isSending());
        QVERIFY(!store.isResponding());
        QVERIFY(!store.retryingMessageId());
        QCOMPARE(ids(store), shown);
        QVERIFY(store.aiReplies().empty());
        QCOMPARE(store.thread()->relationshipState, QStringLiteral("rejected"));
        QCOMPARE(store.thread()->request->state, QStringLiteral("rejected"));
    }

    // A transcript fetch that started before an action and lands after it undoes nothing: its
    // answer, taken by the service before the action, is held until the action has ended.
    void actionOutlivesAnEarlierFetch_data()
    {
        QTest::addColumn<QString>("thread");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("state");
        QTest::newRow("send") << zhou << "send"
                              << "active";
        QTest::newRow("accept") << "t_xuruonan"
                                << "accept"
                                << "active";
        QTest::newRow("reject") << "t_xuruonan"
                                << "reject"
                                << "rejected";
        QTest::newRow("AI retry") << "t_orvane_ai"
                                  << "retry"
                                  << "active";
    }
    void actionOutlivesAnEarlierFetch()
    {
        QFETCH(QString, thread);
        QFETCH(QString, action);
        QFETCH(QString, state);
        DMConversationStore store;
        opened(store, thread);
        const std::string transcript = "threads/" + thread.toStdString() + "/messages";
        service->holdAnswer("GET", transcript, "transcript");
        const Launched fetching = launch(store.fetch(thread, true));
        QTRY_COMPARE(service->heldCount("transcript"), 1);

        const QString retried = QStringLiteral("m_ai_1");
        if (action == QLatin1String("send"))
            QCOMPARE(await(store.send(QStringLiteral("hi"))), std::optional<QString>());
        else if (action == QLatin1String("retry"))
            QCOMPARE(await(store.retryAI(retried)), std::optional<QString>());
        else
            QVERIFY(await(store.respondToRequest(action == QLatin1String("accept"))));
        service->release("transcript");
        QTRY_VERIFY(fetching.done());
        QCOMPARE(store.relationshipState().value_or(QString()), state);
        if (action == QLatin1String("send")) {
            QCOMPARE(bodies(store).split(u',').last(), QStringLiteral("hi"));
            QCOMPARE(service->requestCount("POST", transcript), std::size_t(1));
        }
        if (action == QLatin1String("retry")) {
            // The held transcript knew no reply for the message: applied, it would take the
            // queued one away and offer the retry again.
            QVERIFY(store.aiReplies().count(retried));
            QCOMPARE(store.aiReplies().at(retried).state, QStringLiteral("queued"));
        }

        // The next fetch brings what the service holds, which is what shows already (the retried
        // reply moves on by the service's clock, and its answer may have joined the thread).
        const QString shown = ids(store);
        await(store.fetch(thread, true));
        if (action == QLatin1String("retry"))
            QVERIFY(store.aiReplies().count(retried));
        else
            QCOMPARE(ids(store), shown);
        QCOMPARE(store.relationshipState().value_or(QString()), state);
    }

    void failedFetches()
    {
        DMConversationStore store;
        opened(store, zhou);
        service->fail("GET", "threads/t_zhouyiming/messages", 500);
        await(store.fetch(zhou, true));
        QCOMPARE(ids(store), QStringLiteral("m_zy_1,m_zy_2,m_zy_3"));

        service->fail("GET", "threads/t_zhouyiming/messages", 500);
        QCoro::Task<void> reopening = store.open(zhou);
        QVERIFY(store.state().isLoaded()); // the thread on show stays while it loads again
        await(std::move(reopening));
        QCOMPARE(store.state().message(), QStringLiteral("服务端返回了错误（500）。"));

        await(store.retry());
        QCOMPARE(ids(store), QStringLiteral("m_zy_1,m_zy_2,m_zy_3"));
    }

    void answersToRequests()
    {
        DMConversationStore store;
        opened(store, QStringLiteral("t_xuruonan"));
        QVERIFY(await(store.respondToRequest(true)));
        QCOMPARE(store.thread()->relationshipState, QStringLiteral("active"));
        QCOMPARE(store.thread()->request->state, QStringLiteral("accepted"));
        QCOMPARE(service->requestCount("POST", "message-requests/mr_xuruonan/accept"), std::size_t(1));
        // Answered once, the service refuses a second answer, which changes nothing here.
        QVERIFY(!await(store.respondToRequest(false)));
        QCOMPARE(store.thread()->relationshipState, QStringLiteral("active"));

        opened(store, zhou);
        QVERIFY(!await(store.respondToRequest(true))); // no request to answer
        QCOMPARE(service->requestCount("POST", "message-requests/mr_xuruonan/reject"), std::size_t(1));
    }

    // Receipts only in active threads, only for an unread newest incoming message.
    void noReceipt_data()
    {
        QTest::addColumn<QString>("thread");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("pending") << "t_xuruonan" << false;
        QTest::newRow("blocked") << "t_zhouyiming" << true;
        QTest::newRow("newest incoming already read") << "t_chensiyuan" << false;
        QTest::newRow("rejected") << "t_songjiahe" << false;
    }
    void noReceipt()
    {
        QFETCH(QString, thread);
        QFETCH(bool, blocked);
        DMConversationStore store;
        opened(store, thread);
        store.setBlocked(blocked);
        QVERIFY(!await(store.markReadIfNeeded(me)));
        QCOMPARE(receipts(), std::size_t(0));
    }

    // A failed receipt is sent again at the next settlement; an accepted one marks the incoming
    // messages read here.
    void receiptAfterAFailure()
    {
        DMConversationStore store;
        opened(store, zhou);
        service->fail("POST", "threads/t_zhouyiming/read", 500);
        QVERIFY(!await(store.markReadIfNeeded(me)));
        QVERIFY(!store.state().value()->back().readAt);
        QVERIFY(await(store.markReadIfNeeded(me)));
        QCOMPARE(receipts(), std::size_t(2));
        for (const ChatMessage &message : *store.state().value())
            QVERIFY2(message.readAt, qPrintable(message.id));
        QVERIFY(!await(store.markReadIfNeeded(me)));
        QCOMPARE(receipts(), std::size_t(2));
    }

    // With nobody known every message counts as incoming, one's own last message too.
    void receiptWithoutViewer()
    {
        DMConversationStore store;
        opened(store, QStringLiteral("t_chensiyuan"));
        QCOMPARE(await(store.send(QStringLiteral("hi"))), std::optional<QString>());
        const QString mine = store.state().value()->back().id;
        QVERIFY(!await(store.markReadIfNeeded(me))); // the newest from the other person is read
        QVERIFY(await(store.markReadIfNeeded(std::nullopt)));
        const auto sent = service->requestsTo(QStringLiteral("/threads/t_chensiyuan/read"), "POST");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(StudyService::bodyOf(sent[0]).at("through_message_id").get<std::string>()),
                 mine);
        QVERIFY(store.state().value()->back().readAt);
    }

    // The store goes while its calls wait: each ends without touching it.
    void destroyedMidCall()
    {
        auto *store = new DMConversationStore;
        opened(*store, zhou);
        service->hold("*", "threads/*", "calls", 3); // until the store has gone
        QCoro::Task<std::optional<QString>> sending = store->send(QStringLiteral("hi"));
        QCoro::Task<bool> receipt = store->markReadIfNeeded(me);
        QCoro::Task<void> fetching = store->fetch(zhou, true);
        delete store;
        service->release("calls");
        QCOMPARE(endOf(std::move(sending)), QStringLiteral("owner gone"));
        QCOMPARE(endOf(std::move(receipt)), QStringLiteral("owner gone"));
        QCOMPARE(endOf(std::move(fetching)), QStringLiteral("owner gone"));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestDMConversationStore)
#include "tst_dmconversationstore.moc"
