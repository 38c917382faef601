/*
 * Cuts a transcript into runs of neighbouring messages that share one local calendar day, in a
 * single pass. The bounds of the last day met are cached as epoch milliseconds, so a message
 * inside them skips the local time conversion. Messages without a readable time go to "unknown"
 * runs.
 */
#include "features/messages/DMDayGroups.h"

#include "features/messages/DMTimeFormat.h"
#include "support/OrvaneDate.h"

#include <QTimeZone>

std::vector<DMDayGroup> dmDayGroups(const std::vector<ChatMessage> &messages, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    std::vector<DMDayGroup> groups;
    // The last local day met, as instants: a message within it needs no time zone conversion,
    // which is most of what a long transcript costs here.
    QDate day;
    qint64 dayFrom = 0;
    qint64 dayTo = 0;
    QString dayKey;
    for (const ChatMessage &message : messages) {
        const std::optional<QDateTime> instant =
            message.createdAt && !message.createdAt->isEmpty() ? OrvaneDate::parse(message.createdAt) : std::nullopt;
        const bool timed = instant && instant->isValid();
        if (timed) {
            const qint64 at = instant->toMSecsSinceEpoch();
            // The bounds are computed again only when none are cached yet or the instant falls
            // outside [dayFrom, dayTo), as with a message at 00:01 after one at 23:59.
            if (!day.isValid() || at < dayFrom || at >= dayTo) {
                day = instant->toLocalTime().date();
                const QDateTime start(day, QTime(0, 0));
                dayFrom = start.toMSecsSinceEpoch();
                dayTo = QDateTime(day.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
                // The key is the day's local midnight in epoch seconds, so two separate runs of
                // one day get equal keys.
                dayKey = QString::number(start.toSecsSinceEpoch());
            }
        }
        const QString key = timed ? dayKey : QStringLiteral("unknown");
        if (!groups.empty() && groups.back().key == key) {
            groups.back().messages.push_back(message);
            continue;
        }
        DMDayGroup group;
        group.key = key;
        // The run's index makes ids unique even when keys repeat: "unknown", then a day, then
        // "unknown" give "unknown#0", "<day>#1", "unknown#2".
        group.id = key + u'#' + QString::number(groups.size());
        if (!timed)
            group.label = QString();
        else if (day == today)
            group.label = QStringLiteral("今天");
        else if (day == today.addDays(-1))
            group.label = QStringLiteral("昨天");
        else
            group.label = DMTimeFormat::dayLabel(*instant, now);
        group.messages.push_back(message);
        groups.push_back(std::move(group));
    }
    return groups;
}
