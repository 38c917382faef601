/*
 * Turns inbox rows into the texts the inbox column shows, as stateless free functions:
 * line-flattened previews, fallback names and times, unread marks, the search filter and the empty
 * list's wording.
 */
#include "features/messages/DMInboxTexts.h"

#include "features/messages/DMTimeFormat.h"
#include "features/messages/DMViewer.h"

#include <QStringList>

namespace DMInboxTexts {

namespace {

// Any of these code points ends a piece in oneLine(), so "a\r\nb" gives the pieces "a" and "b".
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Only spaces and tabs are trimmed; other whitespace at either end stays.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<QString> oneLine(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QStringList pieces;
    QString piece;
    // Spaces inside pieces stay and only line breaks collapse: "  hi\n\n there " gives "  hi" and
    // " there ", which join and trim to "hi  there".
    for (const QChar c : *text) {
        if (isLineBreak(c)) {
            if (!piece.isEmpty())
                pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    const QString joined = trimmedOfSpacesAndTabs(pieces.join(u' '));
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

QString displayName(const InboxThread &row)
{
    return row.thread.otherUser ? row.thread.otherUser->name : QStringLiteral("Orvane 用户");
}

QString time(const InboxThread &row, const QDateTime &now)
{
    const std::optional<ChatMessage> &last = row.thread.lastMessage;
    if (last && last->createdAt)
        return DMTimeFormat::rowTime(last->createdAt, now);
    return DMTimeFormat::rowTime(row.thread.updatedAt, now);
}

QString preview(const InboxThread &row, const std::optional<QString> &viewerId)
{
    const MessageThread &thread = row.thread;
    const std::optional<QString> body =
        oneLine(thread.lastMessage ? std::optional<QString>(thread.lastMessage->body) : std::nullopt);
    // Only a pending thread gets request wording; any other state shows the last message or the
    // invitation to start one.
    if (thread.relationshipState != QLatin1String("pending"))
        return body.value_or(QStringLiteral("开始一段对话"));
    const std::optional<QString> sender =
        thread.request ? std::optional<QString>(thread.request->senderId) : std::nullopt;
    // The sender of a pending request sees the waiting text even when a message exists; the
    // recipient sees its body.
    if (DMViewer::is(sender, viewerId))
        return QStringLiteral("消息请求等待对方接受");
    return body.value_or(QStringLiteral("收到一条消息请求"));
}

UnreadMark unreadMark(const InboxThread &row, const std::optional<QString> &viewerId)
{
    UnreadMark mark;
    // A present count decides alone: zero or less gives no mark, and the dot below is not tried. A
    // count of 150 shows "99+" but is named "150 条未读".
    if (row.unreadCount) {
        const qint64 count = *row.unreadCount;
        if (count >= 1) {
            mark.kind = UnreadMark::Kind::Count;
            mark.text = count < 100 ? QString::number(count) : QStringLiteral("99+");
            mark.accessibleName = QString::number(count) + QStringLiteral(" 条未读");
        }
        return mark;
    }
    const std::optional<ChatMessage> &last = row.thread.lastMessage;
    // Without a count, a dot marks a last message that has no read time and that the viewer did
    // not send.
    if (last && !last->readAt && !DMViewer::is(last->senderId, viewerId)) {
        mark.kind = UnreadMark::Kind::Dot;
        mark.accessibleName = QStringLiteral("有未读消息");
    }
    return mark;
}

std::vector<InboxThread> filtered(const std::vector<InboxThread> &rows, const QString &search)
{
    // The query is trimmed and lowered once. Each row's lowered name and last body are matched as
    // substrings.
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return rows;
    std::vector<InboxThread> kept;
    for (const InboxThread &row : rows) {
        const QString name = row.thread.otherUser ? row.thread.otherUser->name.toLower() : QString();
        const QString body = row.thread.lastMessage ? row.thread.lastMessage->body.toLower() : QString();
        if (name.contains(query) || body.contains(query))
            kept.push_back(row);
    }
    return kept;
}

EmptyText emptyText(const QString &search, bool requestsTab, std::size_t totalThreads)
{
    if (!trimmedOfSpacesAndTabs(search).isEmpty())
        return {QStringLiteral("没有匹配的会话"), QStringLiteral("试试其他名字或最新消息中的关键词。")};
    if (requestsTab)
        return {QStringLiteral("暂时没有消息请求"), QStringLiteral("同学发来的消息请求会出现在这里。")};
    // The only case that sets offersCompose, through the third field.
    return {totalThreads == 0 ? QStringLiteral("欢迎来到你的收件箱") : QStringLiteral("还没有对话"),
            QStringLiteral("在这里与同学交流，分享学习中的新发现。"), true};
}

} // namespace DMInboxTexts
