/*
 * Tests the server-sent-events parser by pushing byte chunks through SseParser::feed, flushing
 * what is left with finish, and rendering each event as "name|data" for comparison. Every body row
 * runs twice: once in the chunks given and once split into single bytes, so no result may depend
 * on where chunks break. Other cases feed whole lines through feedLine, use bytesScanned to check
 * that a line arriving byte by byte is scanned in linear time, and check that feed returns an
 * event only once the line that completes it has arrived.
 */
#include "network/ServerSentEvents.h"

#include "common/TestMain.h"

#include <QTest>

namespace {

// Events as "name|data" lines, so a mismatch prints readably.
QStringList render(const std::vector<ServerSentEvent> &events)
{
    QStringList out;
    for (const auto &event : events)
        out << event.event + u'|' + QString::fromUtf8(event.data);
    return out;
}

// Gathers events from every feed call in order and then from finish, so an event still pending
// when the body ends is counted too.
QStringList parseChunks(const QList<QByteArray> &chunks)
{
    SseParser parser;
    std::vector<ServerSentEvent> events;
    for (const auto &chunk : chunks) {
        for (auto &event : parser.feed(chunk))
            events.push_back(std::move(event));
    }
    // finish has to follow the last feed: without it, the last event of a body that lacks a
    // closing blank line would be lost (see "unterminated last event").
    for (auto &event : parser.finish())
        events.push_back(std::move(event));
    return render(events);
}

} // namespace

class TestSseParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each body is parsed in the chunks given and once more cut into single bytes: where the
    // transfer happens to cut a body must never change its events.
    void bodies_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("expected");
        using Chunks = QList<QByteArray>;

        // Without an event: line an event is named "message", as the second event of each of these
        // three rows shows.
        QTest::newRow("LF") << Chunks{"event: delta\ndata: a\n\ndata: b\n\n"} << QStringList{"delta|a", "message|b"};
        QTest::newRow("CRLF") << Chunks{"event: delta\r\ndata: a\r\n\r\ndata: b\r\n\r\n"}
                              << QStringList{"delta|a", "message|b"};
        QTest::newRow("lone CR") << Chunks{"event: delta\rdata: a\r\rdata: b\r\r"}
                                 << QStringList{"delta|a", "message|b"};
        // The CRLF, the lone CR and the LF each end exactly one line; the final "\n\r\n" ends the
        // third data line and then gives the blank line, so all three data lines form one event.
        QTest::newRow("mixed endings") << Chunks{"data: a\r\ndata: b\rdata: c\n\r\n"} << QStringList{"message|a\nb\nc"};
        QTest::newRow("multi-line data joined with LF")
            << Chunks{"data: a\ndata: b\n\n"} << QStringList{"message|a\nb"};
        // There is no blank line in this body: the parser dispatches the pending data when a later
        // event: line arrives, and finish dispatches the rest when the body ends.
        QTest::newRow("next event: line and the end of the body complete events")
            << Chunks{"event: meta\ndata: 1\nevent: done\ndata: 2"} << QStringList{"meta|1", "done|2"};
        // The blank line after "event: ping" dispatches nothing because no data was seen, and the
        // name carries over to the next data line.
        QTest::newRow("event without data is not dispatched, its name stays")
            << Chunks{"event: ping\n\ndata: x\n\n"} << QStringList{"ping|x"};
        QTest::newRow("blank lines alone give nothing") << Chunks{"\n\n\r\n: hi\n\n"} << QStringList{};
        QTest::newRow("both ends trimmed") << Chunks{"data:   x  \n\n"} << QStringList{"message|x"};
        // Besides the tabs, the bytes before and after y encode multibyte Unicode spaces; trimming
        // must treat them as whitespace after decoding, not byte by byte.
        QTest::newRow("tab and Unicode spaces trimmed")
            << Chunks{"event:\tname\t\ndata:\xe3\x80\x80y\xc2\xa0\n\n"} << QStringList{"name|y"};
        QTest::newRow("inner blanks kept") << Chunks{"data: a  b\n\n"} << QStringList{"message|a  b"};
        QTest::newRow("empty data") << Chunks{"data:\n\n"} << QStringList{"message|"};
        QTest::newRow("empty event name") << Chunks{"event:\ndata: a\n\n"} << QStringList{"|a"};
        // Field names match only in lower case and only when followed by a colon; id, retry and
        // unknown fields are dropped, so only the last data line survives.
        QTest::newRow("comments, other fields, wrong case and fields without colon ignored")
            << Chunks{": comment\nid: 7\nretry: 10\nData: no\nDATA: no\nEVENT: no\ndata\nevent\nfoo: bar\ndata: "
                      "yes\n\n"}
            << QStringList{"message|yes"};
        QTest::newRow("name resets to message after each event")
            << Chunks{"event: a\ndata: 1\n\ndata: 2\n\n"} << QStringList{"a|1", "message|2"};
        // The UTF-8 character is cut after its first byte; the parser must keep raw bytes until
        // the line is complete rather than decode each chunk on its own.
        QTest::newRow("UTF-8 character split across chunks")
            << Chunks{"data: \xe8", "\x8d\xaf\n\n"} << QStringList{QStringLiteral("message|药")};
        // The CR that ends the first chunk is held until the next byte shows an LF, so CRLF counts
        // as one break; two breaks would make a blank line and split a and b into two events.
        QTest::newRow("CR at a chunk end, LF in the next: one line break")
            << Chunks{"data: a\r", "\ndata: b\n\n"} << QStringList{"message|a\nb"};
        // Here the byte after the held CR is not an LF, so that CR alone ends the line; the
        // closing "\r\r" then ends the event.
        QTest::newRow("CR at a chunk end, data in the next: a line break")
            << Chunks{"data: a\r", "data: b\r\r"} << QStringList{"message|a\nb"};
        QTest::newRow("unterminated last event") << Chunks{"data: x"} << QStringList{"message|x"};
        // At finish a held CR can no longer be followed by an LF, so it ends the line and the
        // event is dispatched.
        QTest::newRow("lone CR at the end of the body") << Chunks{"data: x\r"} << QStringList{"message|x"};
        // The trailing "\n" ends the data line but no blank line follows, so finish dispatches
        // "e|b".
        QTest::newRow("pending data without closing blank line")
            << Chunks{"data: a\n\nevent: e\ndata: b\n"} << QStringList{"message|a", "e|b"};
        QTest::newRow("data of several chunks")
            << Chunks{"da", "ta: {\"delta\":", "\"hi\"}\n", "\n"} << QStringList{"message|{\"delta\":\"hi\"}"};
    }
    void bodies()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, expected);
        QCOMPARE(parseChunks(chunks), expected);

        // With one byte per chunk, every position in the body becomes a chunk boundary, including
        // each CR-then-LF pair.
        QList<QByteArray> bytes;
        for (const auto &chunk : chunks) {
            for (const char c : chunk)
                bytes << QByteArray(1, c);
        }
        QCOMPARE(parseChunks(bytes), expected);
    }

    // Lines as a reader that ends lines at LF alone would hand them over.
    void lines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        // feedLine takes a line without its LF; one trailing CR is removed, so the line "\r"
        // counts as the blank line that dispatches.
        QTest::newRow("one trailing CR removed") << QStringList{"data: x\r", "\r"} << QStringList{"message|x"};
        // Only one CR is stripped: the first stays in the data, and the empty line dispatches the
        // event.
        QTest::newRow("of two trailing CRs the first stays")
            << QStringList{"data: x\r\r", ""} << QStringList{"message|x\r"};
        // After the colon only the space is trimmed; the CR belongs to the value.
        QTest::newRow("CR is not trimmed as whitespace") << QStringList{"data: \rx", ""} << QStringList{"message|\rx"};
    }
    void lines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        SseParser parser;
        std::vector<ServerSentEvent> events;
        for (const auto &line : lines) {
            for (auto &event : parser.feedLine(line))
                events.push_back(std::move(event));
        }
        QCOMPARE(render(events), expected);
    }

    // A line that arrives in many small chunks is scanned once, not again from its start with
    // each chunk: the count of scanned bytes stays within twice the body (a CR that ends a chunk
    // is looked at again once the next byte tells whether an LF follows).
    void longLinesInSmallChunksAreScannedOnce_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("firstSize");
        // 40 * 1024 = 40960 bytes; firstSize checks that the event keeps the whole payload.
        const QByteArray payload(40 * 1024, 'x');
        QTest::newRow("one 40 KB line") << "data: " + payload + "\n\n" << 1 << payload.size();
        QTest::newRow("40 KB line, CRLF") << "data: " + payload + "\r\n\r\n" << 1 << payload.size();
        QByteArray crLines;
        for (int i = 0; i < 4000; ++i)
            crLines += "data: a\r\r";
        // Each "data: a\r\r" is one event with the one-byte data "a", and every CR arrives as its
        // own chunk, so each one is held and looked at again.
        QTest::newRow("many CR-ended lines") << crLines << 4000 << 1;
    }
    void longLinesInSmallChunksAreScannedOnce()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, events);
        QFETCH(int, firstSize);
        SseParser parser;
        std::vector<ServerSentEvent> out;
        for (const char c : body) {
            for (auto &event : parser.feed(QByteArray(1, c)))
                out.push_back(std::move(event));
        }
        for (auto &event : parser.finish())
            out.push_back(std::move(event));
        QCOMPARE(int(out.size()), events);
        QCOMPARE(out.front().data.size(), firstSize);
        // For "one 40 KB line" the body is 40960 + 8 = 40968 bytes, so at most 81936 scanned bytes
        // are allowed; the count is printed if the check fails.
        QVERIFY2(parser.bytesScanned() <= 2 * body.size(), QByteArray::number(parser.bytesScanned()).constData());
    }

    void eventsAreHandedOverWhenComplete()
    {
        SseParser parser;
        // No blank line has arrived yet, so the delta event is still pending.
        QVERIFY(parser.feed("event: delta\ndata: a\n").empty());
        // The leading "\n" completes the blank line that dispatches delta; "event: done" only sets
        // the name of the next event.
        const auto first = parser.feed("\nevent: done\n");
        QCOMPARE(render(first), QStringList{"delta|a"});
        // Data without a line end stays pending until finish.
        QVERIFY(parser.feed("data: b").empty());
        QCOMPARE(render(parser.finish()), QStringList{"done|b"});
    }
};

ORVANE_TEST_GUILESS_MAIN(TestSseParser)
#include "tst_sseparser.moc"
