#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The short time texts of direct messages: an inbox row's time and the date of a transcript's
// day separator. Days are the current time zone's; `now` is a parameter so that a test can put
// "today" on a day of its choosing.
namespace DMTimeFormat {

// "HH:mm" today, "昨天", a weekday name ("周二") from the start of the day six days back on
// (and for instants after today: a clock running ahead), else dayLabel; empty for an absent or
// unreadable text.
QString rowTime(const std::optional<QString> &text, const QDateTime &now = QDateTime::currentDateTimeUtc());

// "M 月 d 日" in the current year, "yyyy 年 M 月 d 日" otherwise.
QString dayLabel(const QDateTime &instant, const QDateTime &now = QDateTime::currentDateTimeUtc());

// The read time the client writes itself: UTC to the second, "2024-03-05T01:02:03Z".
QString stamp(const QDateTime &instant = QDateTime::currentDateTimeUtc());

} // namespace DMTimeFormat
