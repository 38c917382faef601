/*
 * Tests LessonAssistantStore on its own, with no widgets, against the scripted service. It covers
 * how ask turns the stream's meta, delta, done and error events into transcript entries and
 * signals, and how cancelAnswer or destroying the store closes the stream. It also covers how
 * restoreHistory replaces or keeps what is shown. The helpers build event payloads and reduce the
 * store to comparable strings. transcript flattens the entries, shownId hides the ids the store
 * makes itself, and StoreLog records every signal in order, so each test compares lists of lines.
 */
#include "common/Await.h"
#include "common/ReplyLog.h"
#include "common/StreamChunks.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/lessons/LessonAssistantStore.h"
#include "features/lessons/LessonTestSupport.h"
#include "network/OrvaneStreams.h"

#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

// Payload of a meta event, which names the conversation and the id of the entry the next text
// grows.
Json meta(const char *conversation, const char *message)
{
    return Json{{"conversation_id", conversation}, {"message_id", message}};
}

Json delta(const char *text)
{
    return Json{{"delta", text}};
}

// Payload of a done event with `citations` entries, each labelled with its 1-based index and
// sharing one source and page. For example, 2 gives labels ending in 1 and 2.
Json done(const char *id, const char *conversation, int citations)
{
    Json list = Json::array();
    for (int i = 0; i < citations; ++i)
        list.push_back(Json{{"label", "要点" + std::to_string(i + 1)}, {"source", "药理学.pdf"}, {"pages", "12"}});
    return Json{{"id", id}, {"conversation_id", conversation}, {"citations", list}};
}

// An id the store made itself shows as "new"; the service's ids show as they are.
QString shownId(const QString &id)
{
    // QUuid::fromString yields a null UUID for text such as "m1", which is then shown unchanged;
    // any text that parses as a UUID becomes "new".
    return QUuid::fromString(id).isNull() ? id : QStringLiteral("new");
}

// "role:id:text:citations" for every entry after the welcome.
QStringList transcript(const LessonAssistantStore &store)
{
    // Only Role::User prints as "user"; every other role prints as "assistant". For example, a
    // first question shows as "user:new:问:0".
    QStringList out;
    for (const LessonAssistantMessage &m : store.messages()) {
        if (m.id == LessonAssistantStore::welcomeId)
            continue;
        const QString role =
            m.role == LessonAssistantMessage::Role::User ? QStringLiteral("user") : QStringLiteral("assistant");
        out << role + u':' + shownId(m.id) + u':' + m.text + u':' + QString::number(m.citations.size());
    }
    return out;
}

// Everything the store announced, in order, with `thinking` as it stood at each conversation change.
class StoreLog
{
public:
    // The lambdas hold the store by reference, so the log must be destroyed before the store. The
    // tests declare it after the store for that reason.
    explicit StoreLog(LessonAssistantStore &store)
    {
        // Thinking turning off is logged as "answering".
        QObject::connect(&store, &LessonAssistantStore::thinkingChanged, &m_context, [this](bool on) {
            m_lines << (on ? QStringLiteral("thinking") : QStringLiteral("answering"));
        });
        QObject::connect(&store, &LessonAssistantStore::messageAdded, &m_context, [this, &store](int index) {
            const LessonAssistantMessage &m = store.messages()[std::size_t(index)];
            m_lines << QStringLiteral("added ") + shownId(m.id);
        });
        QObject::connect(&store, &LessonAssistantStore::conversationChanged, &m_context, [this, &store] {
            // Prints "-" when there is no id, and marks changes made while thinking so a test can
            // tell a meta's id from a done's id.
            m_lines << QStringLiteral("conversation ") + store.conversationId().value_or(QStringLiteral("-")) +
                           (store.isThinking() ? QStringLiteral(" while thinking") : QString());
        });
        QObject::connect(&store, &LessonAssistantStore::messagesReset, &m_context,
                         [this] { m_lines << QStringLiteral("reset"); });
    }
    const QStringList &lines() const { return m_lines; }

private:
    // Receiver for every connection, so the connections end when the log does.
    QObject m_context;
    QStringList m_lines;
};

} // namespace

class TestLessonAssistantStore : public SignedInServiceTest
{
    Q_OBJECT

    Json chatBody(std::size_t index)
    {
        const auto chats = service->requestsTo(QStringLiteral("/assistant/chat/stream"), "POST");
        if (chats.size() <= index)
            return Json();
        return jsonFrom(chats[index].at("body").get<std::string>());
    }

private Q_SLOTS:
    void newStore()
    {
        LessonAssistantStore store;
        // A new store holds only the welcome entry, with no conversation and no thinking.
        QCOMPARE(store.messages().size(), std::size_t(1));
        QCOMPARE(store.messages()[0].id, QStringLiteral("assistant-welcome"));
        QVERIFY(store.messages()[0].citations.empty());
        QVERIFY(!store.isThinking());
        QVERIFY(!store.conversationId());
    }

    // The answer grows in one entry under the service's message id; `thinking` holds through
    // the meta and ends with the first piece of text; the next question continues the
    // conversation that the end of the stream named.
    void scriptedAnswer_data()
    {
        QTest::addColumn<bool>("reducedMotion");
        QTest::newRow("full motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void scriptedAnswer()
    {
        QFETCH(bool, reducedMotion);
        // The meta names c1 and m1, two deltas follow, and done reports m1 with two citations and
        // names conversation c2.
        service->scriptStream("POST", streamPath,
                              Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("delta", delta("A"))),
                                           chunk(sse("delta", delta("B"))), chunk(sse("done", done("m1", "c2", 2)))}));
        LessonAssistantStore store;
        StoreLog log(store);
        store.ask(QStringLiteral("半衰期？"), lessonId, courseId, reducedMotion);
        QVERIFY(answerEnded(store));

        // The answer's entry takes m1 from the meta, holds "AB" and gets its 2 citations from
        // done.
        QCOMPARE(transcript(store), (QStringList{"user:new:半衰期？:0", "assistant:m1:AB:2"}));
        // The conversation is set from the meta while still thinking. The first delta ends
        // thinking before the m1 entry is added, and done then switches the conversation to c2.
        QCOMPARE(log.lines(), (QStringList{"added new", "thinking", "conversation c1 while thinking", "answering",
                                           "added m1", "conversation c2"}));

        const auto chats = service->requestsTo(QStringLiteral("/assistant/chat/stream"), "POST");
        QCOMPARE(chats.size(), std::size_t(1));
        QCOMPARE(StudyService::header(chats[0], "accept"), QStringLiteral("text/event-stream"));
        QCOMPARE(StudyService::hasHeader(chats[0], "prefer"), reducedMotion);
        if (reducedMotion)
            QCOMPARE(StudyService::header(chats[0], "prefer"), QStringLiteral("reduced-motion"));
        // The first body has exactly these three keys and no conversation_id.
        const Json first{{"message", "半衰期？"}, {"lesson_id", "l_pk_halflife"}, {"course_id", "c_pharmacology"}};
        QVERIFY2(chatBody(0) == first, jsonText(chatBody(0)).c_str());

        // This stream has no done event, so the second question must carry c2, taken from the
        // first stream's done.
        service->scriptStream("POST", streamPath,
                              Json::array({chunk(sse("meta", meta("c2", "m2"))), chunk(sse("delta", delta("C")))}));
        store.ask(QStringLiteral("再问"), lessonId, courseId, reducedMotion);
        QVERIFY(answerEnded(store));
        const Json second{{"message", "再问"},
                          {"lesson_id", "l_pk_halflife"},
                          {"course_id", "c_pharmacology"},
                          {"conversation_id", "c2"}};
        QVERIFY2(chatBody(1) == second, jsonText(chatBody(1)).c_str());
    }

    // How the stream's events become entries, and when `thinking` ends.
    void streams_data()
    {
        QTest::addColumn<Json>("chunks");
        QTest::addColumn<QStringList>("answer"); // the entries after the question
        QTest::addColumn<QStringList>("thinking");

        // Every row expects `thinking` to turn on once and off once.
        const QStringList once{"thinking", "answering"};
        // Without a meta the entry gets a store-made id; done names d9, yet its one citation still
        // lands on that entry.
        QTest::newRow("a first delta without meta: a new id that done still finds")
            << Json::array({chunk(sse("delta", delta("x"))), chunk(sse("delta", delta("y"))),
                            chunk(sse("done", done("d9", "c1", 1)))})
            << QStringList{"assistant:new:xy:1"} << once;
        // With no text there is no entry, and thinking ends only when the stream does.
        QTest::newRow("meta and done without delta: no entry, thinking ends with the stream")
            << Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("done", done("m1", "c1", 2)))})
            << QStringList{} << once;
        // A second meta starts a second entry, and done's citation goes only to m2.
        QTest::newRow("a meta after deltas starts a second entry")
            << Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("delta", delta("a"))),
                            chunk(sse("meta", meta("c1", "m2"))), chunk(sse("delta", delta("b"))),
                            chunk(sse("done", done("m2", "c1", 1)))})
            << QStringList{"assistant:m1:a:0", "assistant:m2:b:1"} << once;
        // An empty delta still creates the entry and ends thinking.
        QTest::newRow("an empty delta ends thinking with an empty entry")
            << Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("delta", delta("")))})
            << QStringList{"assistant:m1::0"} << once;
        // Event names are matched case-sensitively, so "Delta" is ignored.
        QTest::newRow("other event names are skipped")
            << Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("Delta", delta("no"))),
                            chunk(sse("delta", delta("ok")))})
            << QStringList{"assistant:m1:ok:0"} << once;
        // The text already shown stays. The error is appended as a new store-made entry whose text
        // carries 503, whatever the detail says.
        QTest::newRow("an error event after deltas keeps the text")
            << Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("delta", delta("部分"))),
                            chunk(sse("error", Json{{"detail", "model_gateway_timeout"}}))})
            << QStringList{"assistant:m1:部分:0", "assistant:new:服务端返回了错误（503）。:0"} << once;
        // An empty error object gives the same single error entry.
        QTest::newRow("an error event before any text")
            << Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("error", Json::object()))})
            << QStringList{"assistant:new:服务端返回了错误（503）。:0"} << once;
    }
    void streams()
    {
        QFETCH(Json, chunks);
        QFETCH(QStringList, answer);
        QFETCH(QStringList, thinking);
        service->scriptStream("POST", streamPath, chunks);
        LessonAssistantStore store;
        StoreLog log(store);
        store.ask(QStringLiteral("问"), lessonId, courseId, false);
        QVERIFY(answerEnded(store));
        QCOMPARE(transcript(store), QStringList{"user:new:问:0"} + answer);
        // Keeps only the thinking and answering lines, dropping the entry and conversation lines.
        QStringList flags = log.lines().filter(QRegularExpression(QStringLiteral("^(thinking|answering)$")));
        QCOMPARE(flags, thinking);
    }

    // Data that does not decode ends the answer with the decoding error's text; a refused call
    // shows the client's text for the refusal.
    void failures()
    {
        // A delta payload that uses "text" instead of "delta". Decoding it throws, and
        // orvaneMessage turns that exception into the text the store must show.
        const QByteArray bad = "{\"text\":\"x\"}";
        QString decodingText;
        try {
            OrvaneAPI::assistantUpdateFrom(ServerSentEvent{QStringLiteral("delta"), bad});
        } catch (const std::exception &error) {
            decodingText = orvaneMessage(error);
        }
        QVERIFY(!decodingText.isEmpty());
        // The third chunk is a raw SSE frame carrying the bad data after a good delta.
        service->scriptStream("POST", streamPath,
                              Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("delta", delta("前"))),
                                           chunk("event: delta\ndata: " + bad.toStdString() + "\n\n")}));
        LessonAssistantStore store;
        store.ask(QStringLiteral("问"), lessonId, courseId, false);
        QVERIFY(answerEnded(store));
        QCOMPARE(transcript(store),
                 (QStringList{"user:new:问:0", "assistant:m1:前:0", "assistant:new:" + decodingText + ":0"}));

        // An HTTP 500 with an unknown detail becomes an entry whose text carries 500.
        service->answer("POST", streamPath, 500, {{"detail", "boom_unknown"}});
        store.ask(QStringLiteral("再问"), lessonId, courseId, false);
        QVERIFY(answerEnded(store));
        // mid(3) skips the first exchange: question, partial answer and error.
        QCOMPARE(transcript(store).mid(3),
                 (QStringList{"user:new:再问:0", "assistant:new:服务端返回了错误（500）。:0"}));
    }

    // A newer question ends the older answer at the service, keeps its text, adds no error, and
    // its dots stay until its own answer begins.
    void newQuestionMidStream()
    {
        // Scripts are consumed in order. The first stream's done waits 15 s, so it is still open
        // when the second question arrives.
        service->scriptStream(
            "POST", streamPath,
            Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("delta", delta("部分"))),
                         chunk(sse("delta", delta("不会到"))), chunk(sse("done", done("m1", "c1", 1)), 15000)}));
        // The second stream's delta waits 300 ms, so thinking can be seen right after the second
        // ask.
        service->scriptStream("POST", streamPath,
                              Json::array({chunk(sse("meta", meta("c9", "m2"))), chunk(sse("delta", delta("新")), 300),
                                           chunk(sse("done", done("m2", "c9", 1)))}));
        LessonAssistantStore store;
        StoreLog log(store);
        store.ask(QStringLiteral("一"), lessonId, courseId, false);
        // Waits until both deltas of the first answer are shown.
        QTRY_COMPARE_WITH_TIMEOUT(transcript(store).value(1), QStringLiteral("assistant:m1:部分不会到:0"), 20000);
        const qsizetype before = log.lines().size();
        store.ask(QStringLiteral("二"), lessonId, courseId, false);
        // The new question turns thinking on at once.
        QVERIFY(store.isThinking());
        QVERIFY(answerEnded(store));

        QCOMPARE(transcript(store),
                 (QStringList{"user:new:一:0", "assistant:m1:部分不会到:0", "user:new:二:0", "assistant:m2:新:1"}));
        // The interrupted stream adds no error entry and no thinking change; only the second
        // answer's events follow.
        QCOMPARE(log.lines().mid(before),
                 (QStringList{"added new", "thinking", "conversation c9 while thinking", "answering", "added m2"}));
        // The first done never came, so the second question continues c1, taken from the first
        // meta.
        QCOMPARE(chatBody(1).value("conversation_id", std::string()), std::string("c1"));
        QTRY_COMPARE_WITH_TIMEOUT(service->streamStates().value(0), QStringLiteral("closed_by_client"), 10000);
    }

    // The panel's cancel and the store's end both close the stream at the service; neither adds
    // an entry, and the text so far stays.
    void endedMidStream_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("store destroyed") << true;
    }
    void endedMidStream()
    {
        QFETCH(bool, destroyed);
        service->scriptStream("POST", streamPath,
                              Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("delta", delta("半"))),
                                           chunk(sse("delta", delta("截")), 15000)}));
        // Counts the network replies that finished, by path.
        ReplyLog replies;
        // Held by unique_ptr so the store can be destroyed while the stream is still open.
        auto store = std::make_unique<LessonAssistantStore>();
        store->ask(QStringLiteral("问"), lessonId, courseId, false);
        // Two entries means the question and the first delta are shown.
        QTRY_COMPARE_WITH_TIMEOUT(transcript(*store).size(), qsizetype(2), 20000);
        if (destroyed) {
            store.reset();
        } else {
            store->cancelAnswer();
            QVERIFY(answerEnded(*store));
            // Cancelling keeps the partial text and adds no entry.
            QCOMPARE(transcript(*store), (QStringList{"user:new:问:0", "assistant:m1:半:0"}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(service->streamStates().value(0), QStringLiteral("closed_by_client"), 10000);
        // The client's end of the stream has ended too: any late resumption into the dead store
        // would have come by now, and ASan would show it.
        QTRY_COMPARE(replies.ended(QString::fromLatin1(streamPath)), 1);
        // Runs any events still queued before the test returns.
        QCoreApplication::sendPostedEvents();
    }

    void restoreHistory_data()
    {
        QTest::addColumn<Json>("history");
        QTest::addColumn<QStringList>("entries"); // the whole transcript, welcome included
        QTest::addColumn<QString>("conversation");

        // One conversation header shared by every row.
        const Json conversation{{"id", "conv_x"},
                                {"title", "t"},
                                {"created_at", "2025-03-01T08:00:00Z"},
                                {"updated_at", "2025-03-01T08:00:00Z"}};
        // Builds a stored item with `citations` entries, each carrying only a source.
        const auto stored = [](const char *id, const char *role, const char *content, int citations) {
            Json list = Json::array();
            for (int i = 0; i < citations; ++i)
                list.push_back(Json{{"source", "s"}});
            return Json{{"id", id},
                        {"role", role},
                        {"content", content},
                        {"citations", list},
                        {"created_at", "2025-03-01T08:00:00Z"}};
        };
        // Only the exact role "user" becomes a User entry; "User", "tutor" and anything else
        // become assistant entries.
        QTest::newRow("only the exact \"user\" is the student")
            << Json{{"conversation", conversation},
                    {"items", Json::array({stored("a", "user", "问", 0), stored("b", "assistant", "答", 2),
                                           stored("c", "User", "大写", 0), stored("d", "tutor", "别的", 0)})},
                    {"total", 4}}
            << QStringList{"user:a:问:0", "assistant:b:答:2", "assistant:c:大写:0", "assistant:d:别的:0"} << "conv_x";
        // An empty history keeps the welcome but still takes the conversation id.
        QTest::newRow("no items: the welcome alone, yet the conversation is taken")
            << Json{{"conversation", conversation}, {"items", Json::array()}, {"total", 0}}
            << QStringList{"assistant:assistant-welcome"} << "conv_x";
        // A null conversation leaves no id, which prints as "-".
        QTest::newRow("no conversation") << Json{{"conversation", nullptr}, {"items", Json::array()}, {"total", 0}}
                                         << QStringList{"assistant:assistant-welcome"} << "-";
    }
    void restoreHistory()
    {
        QFETCH(Json, history);
        QFETCH(QStringList, entries);
        QFETCH(QString, conversation);
        service->answer("GET", "assistant/history", 200, history);
        LessonAssistantStore store;
        await(store.restoreHistory(courseId));
        QStringList shown;
        for (const LessonAssistantMessage &m : store.messages()) {
            const QString role =
                m.role == LessonAssistantMessage::Role::User ? QStringLiteral("user") : QStringLiteral("assistant");
            // The welcome prints only its role and id, because its text is not under test.
            shown << (m.id == LessonAssistantStore::welcomeId
                          ? role + u':' + m.id
                          : role + u':' + m.id + u':' + m.text + u':' + QString::number(m.citations.size()));
        }
        QCOMPARE(shown, entries);
        QCOMPARE(store.conversationId().value_or(QStringLiteral("-")), conversation);
        const auto fetches = service->requestsTo(QStringLiteral("/assistant/history"), "GET");
        QCOMPARE(fetches.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(fetches[0].value("query", std::string())),
                 QStringLiteral("course_id=c_pharmacology"));
    }

    // A failed fetch leaves the transcript but forgets the conversation, so the next question
    // starts a new one; a history that arrives while an answer is awaited is dropped.
    void restoreHistoryKeepsWhatIsShown()
    {
        service->scriptStream("POST", streamPath,
                              Json::array({chunk(sse("meta", meta("c1", "m1"))), chunk(sse("delta", delta("答"))),
                                           chunk(sse("done", done("m1", "c1", 0)))}));
        LessonAssistantStore store;
        store.ask(QStringLiteral("问"), lessonId, courseId, false);
        QVERIFY(answerEnded(store));
        const QStringList exchange{"user:new:问:0", "assistant:m1:答:0"};
        QCOMPARE(store.conversationId(), std::optional(QStringLiteral("c1")));

        // A failed fetch keeps the transcript but drops the conversation, so the next ask opens a
        // new one.
        service->fail("GET", "assistant/history", 500);
        await(store.restoreHistory(courseId));
        QCOMPARE(transcript(store), exchange);
        QVERIFY(!store.conversationId());

        // The answer's first text waits far longer than the history takes.
        service->scriptStream(
            "POST", streamPath,
            Json::array({chunk(sse("meta", meta("c2", "m2"))), chunk(sse("delta", delta("迟")), 15000)}));
        store.ask(QStringLiteral("再问"), lessonId, courseId, false);
        // The history arrives while the answer is still awaited and is dropped: only the new
        // question has been added.
        await(store.restoreHistory(courseId));
        QVERIFY(store.isThinking());
        QCOMPARE(transcript(store), exchange + QStringList{"user:new:再问:0"});
        // Cancels so the test does not wait out the 15 s delay.
        store.cancelAnswer();
        QVERIFY(answerEnded(store));
    }

    // Against the service's own answers: the first question opens a conversation, the second
    // continues it, and a new store restores both exchanges as they were shown.
    void conversationWithTheService()
    {
        // Nothing is scripted here, so the service answers with its own replies.
        LessonAssistantStore store;
        // Restores first, as a panel does when it opens.
        await(store.restoreHistory(courseId));
        store.ask(QStringLiteral("半衰期是什么？"), lessonId, courseId, true);
        QVERIFY(answerEnded(store));
        QVERIFY(store.conversationId());
        const QString conversation = *store.conversationId();
        store.ask(QStringLiteral("再讲一遍"), lessonId, courseId, true);
        QVERIFY(answerEnded(store));
        QVERIFY(!chatBody(0).contains("conversation_id"));
        QCOMPARE(QString::fromStdString(chatBody(1).value("conversation_id", std::string())), conversation);
        // Five entries: the welcome, then two questions and two answers.
        QCOMPARE(store.messages().size(), std::size_t(5));
        QVERIFY(!store.messages()[2].text.isEmpty());
        QVERIFY(!store.messages()[2].citations.empty());

        LessonAssistantStore reopened;
        await(reopened.restoreHistory(courseId));
        QCOMPARE(reopened.conversationId(), std::optional(conversation));
        // Four entries: the stored exchange replaces the welcome.
        QCOMPARE(reopened.messages().size(), std::size_t(4));
        for (std::size_t i = 0; i < 4; ++i) {
            // The asking store's entries are offset by one for its welcome.
            const LessonAssistantMessage &shown = store.messages()[i + 1];
            const LessonAssistantMessage &restored = reopened.messages()[i];
            QCOMPARE(restored.role, shown.role);
            QCOMPARE(restored.text, shown.text);
            QCOMPARE(restored.citations.size(), shown.citations.size());
            // Only assistant ids are compared, because the asking store gives questions ids of its
            // own, while restored questions carry the service's ids.
            if (shown.role == LessonAssistantMessage::Role::Assistant)
                QCOMPARE(restored.id, shown.id);
        }
    }
};

ORVANE_TEST_MAIN_WITH(TestLessonAssistantStore, QCoreApplication)
#include "tst_lessonassistantstore.moc"
