/*
 * Names the due day by its local calendar day against today's, as today, tomorrow or yesterday
 * with the time, else as day and time; a missing, empty or unreadable text reads as undecided.
 */
#include "features/library/DeadlineDue.h"

#include "support/OrvaneDate.h"

namespace DeadlineDue {

QString label(const std::optional<QString> &dueAt, const QDateTime &now)
{
    const QString undecided = QStringLiteral("时间待定");
    if (!dueAt || dueAt->isEmpty())
        return undecided;
    const std::optional<QDateTime> due = OrvaneDate::parse(dueAt);
    if (!due)
        return undecided;
    // Both sides go to local time first, so the day is compared on the system's calendar whatever
    // offset the due text carries.
    const QDate day = due->toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("今天 ") + OrvaneDate::time(dueAt);
    if (day == today.addDays(1))
        return QStringLiteral("明天 ") + OrvaneDate::time(dueAt);
    if (day == today.addDays(-1))
        return QStringLiteral("昨天 ") + OrvaneDate::time(dueAt);
    return OrvaneDate::dayAndTime(dueAt);
}

} // namespace DeadlineDue
