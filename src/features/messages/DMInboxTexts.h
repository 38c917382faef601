#pragma once

#include "model/MessageRecords.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What the inbox column writes about its threads: a row's name, time, preview and unread mark,
// the search over the rows, and the empty list's texts.
namespace DMInboxTexts {

// A text on one line: split at every line break, empty pieces dropped, joined by single spaces,
// trimmed of spaces and tabs; nothing when that leaves nothing.
std::optional<QString> oneLine(const std::optional<QString> &text);

// The other person's name, or "Orvane 用户" for a thread without one.
QString displayName(const InboxThread &row);
// The last message's time, else the thread's, as DMTimeFormat::rowTime writes it.
QString time(const InboxThread &row, const QDateTime &now = QDateTime::currentDateTimeUtc());
QString preview(const InboxThread &row, const std::optional<QString> &viewerId);

// The unread mark at the end of a row: a count ("99+" from 100 on), a dot, or nothing.
struct UnreadMark
{
    enum class Kind { None, Count, Dot };
    Kind kind = Kind::None;
    QString text;           // the count as shown
    QString accessibleName; // "100 条未读", "有未读消息"
};
UnreadMark unreadMark(const InboxThread &row, const std::optional<QString> &viewerId);

// The rows whose person's name or last message contains the trimmed search, ignoring case; an
// empty search keeps every row. The order stays.
std::vector<InboxThread> filtered(const std::vector<InboxThread> &rows, const QString &search);

// The empty list's title and detail: a search finds nothing, no requests, or no conversations
// (`totalThreads` counts every loaded thread, either tab's); only the last offers "撰写消息".
struct EmptyText
{
    QString title;
    QString detail;
    bool offersCompose = false;
};
EmptyText emptyText(const QString &search, bool requestsTab, std::size_t totalThreads);

} // namespace DMInboxTexts
