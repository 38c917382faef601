#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/messages/DMConversationStore.h"
#include "features/messages/MessagesInboxStore.h"
#include "features/messages/MessagesTestSupport.h"

#include <QStringList>
#include <QTest>

namespace {

int count(const DMConversationStore &store, const QString &body)
{
    const auto *messages = store.state().value();
    if (!messages)
        return 0;
    return int(std::count_if(messages->begin(), messages->end(),
                             [&](const ChatMessage &message) { return message.body == body; }));
}

} // namespace

// Both stores against the local service, as the Messages screen drives them.
class TestMessagesFlow : public SignedInServiceTest
{
    Q_OBJECT

    // The reply state of `messageId` after one more silent fetch, as the screen's poll brings it.
    QString replyAfterPoll(DMConversationStore &store, const QString &messageId)
    {
        await(store.fetch(*store.threadId(), true));
        const auto found = store.aiReplies().find(messageId);
        return found == store.aiReplies().end() ? QStringLiteral("none") : found->second.state;
    }

    // Sends `question` to the AI correspondent; the id of the stored message.
    QString ask(DMConversationStore &store, const QString &question)
    {
        const std::optional<QString> failure = await(store.send(question));
        if (failure)
            return *failure;
        return store.state().value()->back().id;
    }

private Q_SLOTS:
    void inboxLoadsWithTheAIFirst()
    {
        MessagesInboxStore inbox;
        await(inbox.load());
        const MessagesInboxStore::Rows rows = inbox.inbox(me);
        QVERIFY(!rows.empty());
        QCOMPARE(rows.front().thread.id, ai);
        QVERIFY(rows.front().isOrvaneIntelligence());
    }

    // The message is posted as typed and shown once, also when the next poll brings it again.
    void sendAppearsOnce()
    {
        DMConversationStore store;
        await(store.open(zhou));
        QCOMPARE(await(store.send(QStringLiteral("hi"))), std::optional<QString>());
        const auto sent = service->requestsTo(QStringLiteral("/threads/t_zhouyiming/messages"), "POST");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(jsonText(StudyService::bodyOf(sent[0]))), QStringLiteral("{\"body\":\"hi\"}"));
        QCOMPARE(count(store, QStringLiteral("hi")), 1);
        await(store.fetch(zhou, true));
        QCOMPARE(count(store, QStringLiteral("hi")), 1);
        QCOMPARE(store.state().value()->size(), std::size_t(4));
    }

    // The service answers a message the poll already brought: it is not shown twice.
    void sendAfterThePollBroughtIt()
    {
        DMConversationStore store;
        await(store.open(zhou));
        service->answer("POST", "threads/t_zhouyiming/messages", 200,
                        Json{{"id", "m_zy_3"}, {"sender_id", "u_zhouyiming"}, {"body", "again"}});
        QCOMPARE(await(store.send(QStringLiteral("hi"))), std::optional<QString>());
        QCOMPARE(store.state().value()->size(), std::size_t(3));
        QCOMPARE(count(store, QStringLiteral("again")), 0);
    }

    // Settling twice sends one receipt, through the newest incoming message.
    void oneReceipt()
    {
        DMConversationStore store;
        await(store.open(zhou));
        QCoro::Task<bool> first = store.markReadIfNeeded(me);
        QVERIFY(!await(store.markReadIfNeeded(me)));
        QVERIFY(await(std::move(first)));
        const auto sent = service->requestsTo(QStringLiteral("/threads/t_zhouyiming/read"), "POST");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(jsonText(StudyService::bodyOf(sent[0]))),
                 QStringLiteral("{\"through_message_id\":\"m_zy_3\"}"));
        QVERIFY(!await(store.markReadIfNeeded(me)));
        QCOMPARE(service->requestCount("POST", "threads/t_zhouyiming/read"), std::size_t(1));
    }

    // A question is queued by the send; the screen's poll after the reply is due brings the
    // answer and "completed" (a question that asks for it, "failed" and why; a retry queues it
    // again). The poll waits on an injected clock, and the reply is made due by the test.
    void aiReply_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("answered") << QStringLiteral("半衰期怎么算？") << QStringLiteral("completed") << QString();
        QTest::newRow("failed") << QStringLiteral("#error 半衰期") << QStringLiteral("failed")
                                << QStringLiteral("response_interrupted");
    }
    void aiReply()
    {
        QFETCH(QString, question);
        QFETCH(QString, state);
        QFETCH(QString, errorCode);
        ManualSleepClock clock;
        DMConversationStore store(clock);
        const Launched running = launch(store.run(ai, me));
        QTRY_VERIFY(clock.isSleeping());
        const QString asked = ask(store, question);
        QCOMPARE(store.aiReplies().at(asked).state, QStringLiteral("queued"));
        service->aiRepliesDue();
        clock.advance(DMConversationStore::pollInterval);
        QTRY_VERIFY(clock.isSleeping() && store.aiReplies().at(asked).state != QLatin1String("queued"));
        const OrvaneAIReply reply = store.aiReplies().at(asked);
        QCOMPARE(reply.state, state);
        QCOMPARE(reply.errorCode.value_or(QString()), errorCode);
        if (errorCode.isEmpty()) {
            QVERIFY(reply.replyId);
            const ChatMessage &answer = store.state().value()->back();
            QCOMPARE(answer.id, *reply.replyId);
            QCOMPARE(answer.senderId, QStringLiteral("orvane-intelligence"));
        } else {
            QCOMPARE(await(store.retryAI(asked)), std::optional<QString>());
            QCOMPARE(store.aiReplies().at(asked).state, QStringLiteral("queued"));
            QVERIFY(!store.aiReplies().at(asked).errorCode);
        }
        store.stop();
        QTRY_VERIFY(running.done());
    }
};

ORVANE_TEST_GUILESS_MAIN(TestMessagesFlow)
#include "tst_messagesflow.moc"
