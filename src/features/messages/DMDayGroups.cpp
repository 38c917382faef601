#include "features/messages/DMDayGroups.h"

#include "features/messages/DMTimeFormat.h"
#include "support/OrvaneDate.h"

#include <QTimeZone>

std::vector<DMDayGroup> dmDayGroups(const std::vector<ChatMessage> &messages, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    std::vector<DMDayGroup> groups;
    for (const ChatMessage &message : messages) {
        const std::optional<QDateTime> instant =
            message.createdAt && !message.createdAt->isEmpty() ? OrvaneDate::parse(message.createdAt) : std::nullopt;
        QString key = QStringLiteral("unknown");
        QDate day;
        if (instant && instant->isValid()) {
            day = instant->toLocalTime().date();
            key = QString::number(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch());
        }
        if (!groups.empty() && groups.back().key == key) {
            groups.back().messages.push_back(message);
            continue;
        }
        DMDayGroup group;
        group.key = key;
        group.id = key + u'#' + QString::number(groups.size());
        if (!day.isValid())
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
