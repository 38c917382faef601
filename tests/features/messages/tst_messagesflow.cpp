#include "common/Await.h"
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

    // A question is queued by the send; a later poll brings the answer and "completed".
    void aiReply()
    {
        DMConversationStore store;
        await(store.open(ai));
        const QString asked = ask(store, QStringLiteral("半衰期怎么算？"));
        QCOMPARE(store.aiReplies().at(asked).state, QStringLiteral("queued"));
        QTRY_COMPARE_WITH_TIMEOUT(replyAfterPoll(store, asked), QStringLiteral("completed"), 15000);
        const OrvaneAIReply reply = store.aiReplies().at(asked);
        QVERIFY(reply.replyId);
        const ChatMessage &answer = store.state().value()->back();
        QCOMPARE(answer.id, *reply.replyId);
        QCOMPARE(answer.senderId, QStringLiteral("orvane-intelligence"));
    }

    // A reply that fails says why; a retry queues it again.
    void aiReplyFailsAndIsRetried()
    {
        DMConversationStore store;
        await(store.open(ai));
        const QString asked = ask(store, QStringLiteral("#error 半衰期"));
        QTRY_COMPARE_WITH_TIMEOUT(replyAfterPoll(store, asked), QStringLiteral("failed"), 15000);
        QCOMPARE(store.aiReplies().at(asked).errorCode, QStringLiteral("response_interrupted"));
        QCOMPARE(await(store.retryAI(asked)), std::optional<QString>());
        QCOMPARE(store.aiReplies().at(asked).state, QStringLiteral("queued"));
        QVERIFY(!store.aiReplies().at(asked).errorCode);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestMessagesFlow)
#include "tst_messagesflow.moc"
