#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Date texts of the screens. The service sends RFC 3339 timestamps; screens show them in
// Chinese, in the system's current time zone. Nothing here keeps state, so a change of time
// zone applies from the next call. Callers that hold a plain QString pass it directly.
namespace OrvaneDate {

// The instant of an RFC 3339 internet date-time ("2024-03-05T01:02:03.456Z",
// "2024-03-05T09:02:03+08:00"), in UTC with millisecond precision. A text without a zone,
// a bare date or anything else gives no instant.
std::optional<QDateTime> parse(const std::optional<QString> &text);

// "3 月 5 日 09:02"; "时间待定" when the text is missing or unreadable.
QString dayAndTime(const std::optional<QString> &text);

// "09:02"; the empty text when the text is missing or unreadable.
QString time(const std::optional<QString> &text);

// "刚刚", "5 分钟前", "3 小时前", "2 天前", and from seven days on the dayAndTime text;
// "刚刚" as well for a missing or unreadable text and for instants after now.
QString relative(const std::optional<QString> &text, const QDateTime &now = QDateTime::currentDateTimeUtc());

// "3 月 5 日 · 星期二".
QString todayHeadline(const QDateTime &instant = QDateTime::currentDateTimeUtc());

// The greeting for the local hour of the instant.
QString greeting(const QDateTime &instant = QDateTime::currentDateTimeUtc());

} // namespace OrvaneDate
