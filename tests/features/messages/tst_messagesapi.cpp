/*
 * Tests the direct-message service calls four ways, each as a data table run by a shared check.
 * The endpoint rows pin each builder's HTTP method, escaped path and JSON body. The refused-id
 * rows make each call that puts an id into a path reject a bad id. The round trips answer with
 * injected faults to check decoding and error text, and the seeded rows check what each call
 * returns from the local service's seeded data.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/messages/MessagesAPI.h"
#include "features/messages/MessagesTestSupport.h"

#include <QStringList>
#include <QTest>

using namespace ServiceCalls;

namespace {

// One message record, reused as a conversation item and as a receipt answer that holds a full
// record.
const char *const kMessage = "{'id':'m9','thread_id':'t1','sender_id':'u_linzhixia','body':'hi'}";

// Flattens a conversation to comparable text: item ids in order, joined by commas, then a space
// and the thread id. For example, one item m9 with a null thread gives "m9 no thread".
QString transcript(const MessagesAPI::Conversation &conversation)
{
    QStringList seen;
    for (const DMMessage &item : conversation.items)
        seen << item.message.id;
    return seen.join(u',') + u' ' +
           (conversation.thread ? conversation.thread->thread.id : QStringLiteral("no thread"));
}

// Returns the reply's state, or "no reply" when it is absent, so a missing ai_reply differs from
// every real state.
QString replyText(const std::optional<OrvaneAIReply> &reply)
{
    return reply ? reply->state : QStringLiteral("no reply");
}

} // namespace

// The direct-message calls, checked like the shared ones in tests/network.
class TestMessagesAPI : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void endpoints_data()
    {
        endpointColumns();
        namespace E = MessagesAPI::Endpoints;
        // Forwards any number of cells, so rows without a request body can leave out the body
        // cell.
        const auto row = [](const auto &...cells) { endpointRow(cells...); };

        row("threads", E::threads(), "GET", "threads");
        row("conversation", E::conversation(hostileId), "GET", withId("threads/{id}/messages"));
        // The body keeps the leading space and the newline, so the message is sent exactly as
        // typed, with no trimming.
        row("sendMessage", E::sendMessage(hostileId, QStringLiteral(" hi\n")), "POST", withId("threads/{id}/messages"),
            "{'body':' hi\\n'}");
        row("retryAI", E::retryAI(hostileId, hostileId), "POST", withId("threads/{id}/messages/{id}/ai-retry"));
        row("profile", E::profile(hostileId), "GET", withId("users/{id}"));
        row("markRead", E::markRead(hostileId, QStringLiteral("m1")), "POST", withId("threads/{id}/read"),
            "{'through_message_id':'m1'}");
        // The slash, question mark and hash are percent-encoded in the path, but the same
        // characters stay literal in the JSON body.
        row("markRead: a path-like id", E::markRead(QStringLiteral("a/b?c#d"), QStringLiteral("a/b")), "POST",
            "threads/a%2Fb%3Fc%23d/read", "{'through_message_id':'a/b'}");
    }
    void endpoints() { checkEndpoint(); }

    void refusedPathIds_data()
    {
        using namespace MessagesAPI;
        const QString ok = QStringLiteral("t1");
        // Each lambda puts the refused id into one path slot. retryAI has two rows so that each of
        // its slots is checked while the other holds the valid "t1".
        refusedIdRows({
            {"conversation", [](const QString &id) { await(conversation(id)); }},
            {"sendMessage", [](const QString &id) { await(sendMessage(id, QStringLiteral("hi"))); }},
            {"retryAI thread", [ok](const QString &id) { await(retryAI(id, ok)); }},
            {"retryAI message", [ok](const QString &id) { await(retryAI(ok, id)); }},
            {"profile", [](const QString &id) { await(profile(id)); }},
            {"markRead", [ok](const QString &id) { await(markRead(id, ok)); }},
        });
    }
    void refusedPathIds() { checkRefusedId(*service); }

    void roundTrips_data()
    {
        roundTripColumns();
        // Throws away markRead's result and returns "done", so every success yields the same text
        // and any failure shows as its error text.
        const Call receipt([] {
            await(MessagesAPI::markRead(QStringLiteral("t1"), QStringLiteral("m1")));
            return QStringLiteral("done");
        });
        // A receipt's answer carries nothing the client reads: every success status will do.
        QTest::newRow("receipt: 204") << fault("POST", "threads/*", 204, "null") << receipt << "done"
                                      << "POST"
                                      << "threads/t1/read"
                                      << "" << true;
        QTest::newRow("receipt: 200 with a record") << fault("POST", "threads/*", 200, kMessage) << receipt << "done"
                                                    << "POST"
                                                    << "threads/t1/read"
                                                    << "" << true;
        QTest::newRow("receipt: 202 with no JSON")
            << rawFault("POST", "threads/*", 202, "accepted") << receipt << "done"
            << "POST"
            << "threads/t1/read"
            << "" << true;
        // The server's detail string reaches the error text, as "server 409 thread_is_not_active".
        QTest::newRow("receipt: 409") << fault("POST", "threads/*", 409, "{'detail':'thread_is_not_active'}") << receipt
                                      << "server 409 thread_is_not_active"
                                      << "POST"
                                      << "threads/t1/read"
                                      << "" << true;

        const Call conversation([] { return transcript(await(MessagesAPI::conversation(QStringLiteral("t1")))); });
        // A missing items list fails decoding, while the next row shows that a missing thread
        // decodes and prints "no thread". Items are required; the thread is optional.
        QTest::newRow("transcript without items")
            << fault("GET", "threads/*", 200, "{'thread':null}") << conversation << "decoding"
            << "GET"
            << "threads/t1/messages"
            << "" << false;
        QTest::newRow("transcript without thread")
            << fault("GET", "threads/*", 200, QByteArray("{'items':[") + kMessage + "]}") << conversation
            << "m9 no thread"
            << "GET"
            << "threads/t1/messages"
            << "" << false;

        const Call retry(
            [] { return replyText(await(MessagesAPI::retryAI(QStringLiteral("t1"), QStringLiteral("m1")))); });
        // An empty object decodes as no reply rather than as an error.
        QTest::newRow("ai-retry: {}") << fault("POST", "threads/*", 200, "{}") << retry << "no reply"
                                      << "POST"
                                      << "threads/t1/messages/m1/ai-retry"
                                      << "" << false;
        QTest::newRow("ai-retry: a state")
            << fault("POST", "threads/*", 200, "{'ai_reply':{'state':'queued'}}") << retry << "queued"
            << "POST"
            << "threads/t1/messages/m1/ai-retry"
            << "" << false;
    }
    void roundTrips() { checkRoundTrip(*service); }

    void seededAnswers_data()
    {
        seededAnswerColumns();
        using namespace MessagesAPI;
        const auto row = &seededRow;

        // The expected ids are in the service's newest-first order, so this row also pins the
        // order of the list.
        row("threads, newest first", "t_zhouyiming,t_xuruonan,t_chensiyuan,t_orvane_ai,t_songjiahe",
            [] { return ids(await(threads())); });
        row("conversation", "m_zy_1,m_zy_2,m_zy_3 t_zhouyiming",
            [] { return transcript(await(conversation(QStringLiteral("t_zhouyiming")))); });
        // Sending to a person's thread gives no AI reply. The next row, on the AI thread, gives
        // "queued" for the same text.
        row("sendMessage to a person", "hi no reply", [] {
            const DMMessage sent = await(sendMessage(QStringLiteral("t_zhouyiming"), QStringLiteral("hi")));
            return sent.message.body + u' ' + replyText(sent.aiReply);
        });
        row("sendMessage to the AI", "hi queued", [] {
            const DMMessage sent = await(sendMessage(QStringLiteral("t_orvane_ai"), QStringLiteral("hi")));
            return sent.message.body + u' ' + replyText(sent.aiReply);
        });
        row("retryAI", "queued",
            [] { return replyText(await(retryAI(QStringLiteral("t_orvane_ai"), QStringLiteral("m_ai_1")))); });
        // Compares the profile's id and display name joined by a space.
        row("profile", "u_zhouyiming 周一鸣", [] {
            const DMProfile person = await(profile(QStringLiteral("u_zhouyiming")));
            return person.id + u' ' + person.name;
        });
        row("markRead", "done", [] {
            await(markRead(QStringLiteral("t_zhouyiming"), QStringLiteral("m_zy_3")));
            return QStringLiteral("done");
        });
    }
    void seededAnswers() { checkSeededAnswer(); }
};

ORVANE_TEST_GUILESS_MAIN(TestMessagesAPI)
#include "tst_messagesapi.moc"
