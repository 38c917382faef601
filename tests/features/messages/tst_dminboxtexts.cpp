/*
 * Table-driven checks of DMInboxTexts, which turns an InboxThread into its unread mark, preview
 * line, display name, search result and empty-inbox texts. The helpers message, row and request
 * build minimal ChatMessage, InboxThread and MessageThread::Request values with fixed ids, so each
 * data row varies only the field it tests. Every call gets the same viewer id as self, and that id
 * decides which messages and requests count as the viewer's own. Each test builds its threads
 * fresh, so no state passes between rows.
 */
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "features/messages/DMInboxTexts.h"
#include "features/messages/MessagesTestSupport.h"

#include <QStringList>
#include <QTest>

#include <optional>

namespace {

// The viewer's id, passed as self. A row whose sender or request sender equals it is the viewer's
// own.
const std::optional<QString> self = QStringLiteral("u_me");

// Every message gets the id m1. An empty readAt means not yet read, and the unread rows rely on
// that.
ChatMessage message(const QString &sender, const QString &body, std::optional<QString> readAt = std::nullopt)
{
    ChatMessage written;
    written.id = QStringLiteral("m1");
    written.senderId = sender;
    written.body = body;
    written.readAt = std::move(readAt);
    return written;
}

// otherUser is set only when person is given, with id "u_" plus the thread id. Without it,
// displayName falls back to the generic label checked in names.
InboxThread row(const QString &id, const QString &state, std::optional<ChatMessage> last = std::nullopt,
                std::optional<QString> person = std::nullopt)
{
    InboxThread built;
    built.thread.id = id;
    built.thread.relationshipState = state;
    built.thread.lastMessage = std::move(last);
    if (person)
        built.thread.otherUser = CommunityPerson{QStringLiteral("u_") + id, *person, QStringLiteral("X")};
    return built;
}

// A pending request with the fixed id mr_1; only its sender and recipient vary between rows.
MessageThread::Request request(const QString &sender, const QString &recipient)
{
    return MessageThread::Request{QStringLiteral("mr_1"), sender, recipient, QStringLiteral("pending")};
}

} // namespace

class TestDMInboxTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unreadMark_data()
    {
        // count is optional because an absent count behaves differently from zero, as the rows
        // below show.
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("shown"); // "count <text>", "dot" or "none"
        QTest::addColumn<QString>("accessibleName");
        const std::optional<qint64> none;
        // Worked cases: 1 and 99 show as written. 100 is capped to "99+" on the mark, while the
        // accessible name keeps 100. A count of 0 hides the mark even over an unread message. With
        // no count, the dot shows only for an unread message from someone other than self.
        QTest::newRow("1") << std::optional<qint64>(1) << "u_2" << false << "count 1"
                           << "1 条未读";
        QTest::newRow("99") << std::optional<qint64>(99) << "u_2" << false << "count 99"
                            << "99 条未读";
        QTest::newRow("100") << std::optional<qint64>(100) << "u_2" << false << "count 99+"
                             << "100 条未读";
        QTest::newRow("0 over an unread message") << std::optional<qint64>(0) << "u_2" << false << "none"
                                                  << "";
        QTest::newRow("no count, unread incoming") << none << "u_2" << false << "dot"
                                                   << "有未读消息";
        QTest::newRow("no count, one's own") << none << "u_me" << false << "none"
                                             << "";
        QTest::newRow("no count, read") << none << "u_2" << true << "none"
                                        << "";
    }
    void unreadMark()
    {
        QFETCH(std::optional<qint64>, count);
        QFETCH(QString, sender);
        QFETCH(bool, read);
        QFETCH(QString, shown);
        QFETCH(QString, accessibleName);
        // Only the presence of readAt matters here, not the timestamp's value.
        InboxThread thread =
            row(QStringLiteral("t1"), QStringLiteral("active"),
                message(sender, QStringLiteral("hi"),
                        read ? std::optional<QString>(QStringLiteral("2026-12-14T01:00:00Z")) : std::nullopt));
        // Set after row() because row leaves unreadCount unset.
        thread.unreadCount = count;
        const DMInboxTexts::UnreadMark mark = DMInboxTexts::unreadMark(thread, self);
        // Folds the kind and, for Count, its text into one string, so a single comparison checks
        // both.
        const QString kind = mark.kind == DMInboxTexts::UnreadMark::Kind::Count ? QStringLiteral("count ") + mark.text
                             : mark.kind == DMInboxTexts::UnreadMark::Kind::Dot ? QStringLiteral("dot")
                                                                                : QStringLiteral("none");
        QCOMPARE(kind, shown);
        QCOMPARE(mark.accessibleName, accessibleName);
    }

    void preview_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("requestSender"); // empty: no request
        QTest::addColumn<std::optional<QString>>("body");
        QTest::addColumn<QString>("preview");
        // Spaces, LF, CRLF, the Unicode line separator and a tab: a body with no visible text,
        // which must fall back like a missing message.
        const std::optional<QString> blank = QStringLiteral(" \n\r\n\u2028 \t");
        // Line breaks inside the body come out as spaces, and the trailing blank and paragraph
        // separator are trimmed away, as the expected string shows.
        QTest::newRow("active, lines joined")
            << "active"
            << "" << std::optional<QString>(QStringLiteral("第一行\n\n 第二行 \u2029")) << "第一行  第二行";
        QTest::newRow("active, blank") << "active"
                                       << "" << blank << "开始一段对话";
        QTest::newRow("active, no message") << "active"
                                            << "" << std::optional<QString>() << "开始一段对话";
        // The viewer's own pending request shows a waiting note instead of the body. A received
        // one shows its flattened body, or a fixed notice when the body is blank.
        QTest::newRow("own request") << "pending"
                                     << "u_me" << std::optional<QString>(QStringLiteral("你好"))
                                     << "消息请求等待对方接受";
        QTest::newRow("received request")
            << "pending"
            << "u_2" << std::optional<QString>(QStringLiteral("你好\n请教")) << "你好 请教";
        QTest::newRow("received request, blank") << "pending"
                                                 << "u_2" << blank << "收到一条消息请求";
    }
    void preview()
    {
        QFETCH(QString, state);
        QFETCH(QString, requestSender);
        QFETCH(std::optional<QString>, body);
        QFETCH(QString, preview);
        // The last message always comes from u_2, so in pending rows only the request's sender
        // decides whose request it is.
        InboxThread thread =
            row(QStringLiteral("t1"), state,
                body ? std::optional<ChatMessage>(message(QStringLiteral("u_2"), *body)) : std::nullopt);
        // An empty requestSender means the thread has no request. Otherwise the recipient is the
        // other party: u_2 when the viewer sent it, and the viewer otherwise.
        if (!requestSender.isEmpty())
            thread.thread.request = request(requestSender, requestSender == u"u_me" ? QStringLiteral("u_2") : *self);
        QCOMPARE(DMInboxTexts::preview(thread, self), preview);
    }

    void names()
    {
        // With no otherUser set, the fixed fallback name is used.
        QCOMPARE(DMInboxTexts::displayName(row(QStringLiteral("t1"), QStringLiteral("active"))),
                 QStringLiteral("Orvane 用户"));
        QCOMPARE(DMInboxTexts::displayName(
                     row(QStringLiteral("t1"), QStringLiteral("active"), std::nullopt, QStringLiteral("周一鸣"))),
                 QStringLiteral("周一鸣"));
    }

    // Names and last messages are searched, ignoring case; nothing else is.
    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("kept");
        // Blank or spaces-only text keeps all three rows in order. The search text is trimmed, so
        // " hplc " finds "HPLC 图", and it matches case-insensitively. t_c has neither a name nor a
        // message, so only a blank search keeps it. Rows without a message have the prompt text as
        // their preview, yet searching that text finds nothing.
        QTest::newRow("empty") << ""
                               << "t_a,t_b,t_c";
        QTest::newRow("spaces only") << "   "
                                     << "t_a,t_b,t_c";
        QTest::newRow("name, other case") << "ANNA"
                                          << "t_a";
        QTest::newRow("message, other case") << " hplc "
                                             << "t_b";
        QTest::newRow("preview text is not searched") << "开始一段对话"
                                                      << "";
        QTest::newRow("a miss") << "zzz"
                                << "";
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QString, kept);
        const std::vector<InboxThread> rows{
            row(QStringLiteral("t_a"), QStringLiteral("active"), std::nullopt, QStringLiteral("Anna")),
            row(QStringLiteral("t_b"), QStringLiteral("active"),
                message(QStringLiteral("u_2"), QStringLiteral("HPLC 图")), QStringLiteral("Ben")),
            row(QStringLiteral("t_c"), QStringLiteral("active"))};
        // The kept threads' ids are compared as one comma-joined string, which is empty when
        // nothing matches.
        QCOMPARE(ids(DMInboxTexts::filtered(rows, search)), kept);
    }

    void emptyTexts()
    {
        using DMInboxTexts::emptyText;
        // Any non-blank search gives the no-match title, whatever the flag and count, and offers
        // no compose. A blank search (spaces and tabs count as blank) with the flag set gives the
        // no-requests title. Otherwise a count of 0 gives the welcome title and a count of 2 gives
        // the no-conversations title, which offers compose.
        QCOMPARE(emptyText(QStringLiteral(" x "), true, 3).title, QStringLiteral("没有匹配的会话"));
        QCOMPARE(emptyText(QStringLiteral("x"), false, 3).title, QStringLiteral("没有匹配的会话"));
        QVERIFY(!emptyText(QStringLiteral("x"), false, 3).offersCompose);
        QCOMPARE(emptyText(QStringLiteral(" \t"), true, 3).title, QStringLiteral("暂时没有消息请求"));
        QCOMPARE(emptyText(QString(), false, 0).title, QStringLiteral("欢迎来到你的收件箱"));
        QCOMPARE(emptyText(QString(), false, 2).title, QStringLiteral("还没有对话"));
        QVERIFY(emptyText(QString(), false, 2).offersCompose);
        QCOMPARE(emptyText(QString(), false, 2).detail, QStringLiteral("在这里与同学交流，分享学习中的新发现。"));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestDMInboxTexts)
#include "tst_dminboxtexts.moc"
