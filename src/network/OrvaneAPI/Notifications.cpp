/*
 * Marks one notification read with a bodiless POST to notifications/<id>/read and decodes the
 * answer as the updated OrvaneNotification.
 */
#include "network/OrvaneAPI/Notifications.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::markNotificationRead(const QString &id)
{
    return makeEndpoint(QStringLiteral("notifications/") + Endpoint::segment(id) + QStringLiteral("/read"), postMethod);
}

QCoro::Task<OrvaneNotification> markNotificationRead(QString id)
{
    return withPathId(&answerOf<OrvaneNotification>, [&] { return Endpoints::markNotificationRead(id); });
}

} // namespace OrvaneAPI
