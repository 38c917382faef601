#pragma once

// Notifications, which the shell reads and marks.

#include "model/AccountRecords.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint markNotificationRead(const QString &id);

} // namespace Endpoints

QCoro::Task<OrvaneNotification> markNotificationRead(QString id);

} // namespace OrvaneAPI
