/*
 * Turns message timestamps into short labels by comparing local calendar dates with `now`. rowTime
 * tries today's clock, then yesterday, then a weekday, and falls back to dayLabel for anything
 * older. stamp writes the UTC form the client stores.
 */
#include "features/messages/DMTimeFormat.h"

#include "support/OrvaneDate.h"

#include <QDate>

#include <array>

namespace DMTimeFormat {

QString rowTime(const std::optional<QString> &text, const QDateTime &now)
{
    const std::optional<QDateTime> instant = OrvaneDate::parse(text);
    if (!instant)
        return QString();
    const QDateTime local = instant->toLocalTime();
    const QDate today = now.toLocalTime().date();
    if (local.date() == today)
        return OrvaneDate::time(text);
    if (local.date() == today.addDays(-1))
        return QStringLiteral("昨天");
    // Only instants from the start of the day six days back reach the weekday branch. Today and
    // yesterday are already handled above, so this covers two to six days back, plus any instant
    // later than today.
    const QDateTime limit = today.addDays(-6).startOfDay();
    if (limit.isValid() && local >= limit) {
        // Qt counts weekdays from Monday (1) to Sunday (7); the names start on Sunday.
        static const std::array<const char16_t *, 7> names{u"周日", u"周一", u"周二", u"周三",
                                                           u"周四", u"周五", u"周六"};
        // `% 7` moves Sunday's 7 to index 0, the first name, while Monday's 1 stays at index 1.
        return QString::fromUtf16(names[std::size_t(local.date().dayOfWeek() % 7)]);
    }
    return dayLabel(*instant, now);
}

QString dayLabel(const QDateTime &instant, const QDateTime &now)
{
    const QDate date = instant.toLocalTime().date();
    const QString monthDay = QStringLiteral("%1 月 %2 日").arg(date.month()).arg(date.day());
    if (date.year() == now.toLocalTime().date().year())
        return monthDay;
    return QStringLiteral("%1 年 ").arg(date.year()) + monthDay;
}

QString stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(Qt::ISODate);
}

} // namespace DMTimeFormat
