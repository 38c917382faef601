#pragma once

// Message requests between students, called by the messages area only.

#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint createMessageRequest(const QString &recipientId, const QString &body);
Endpoint acceptMessageRequest(const QString &id);
Endpoint rejectMessageRequest(const QString &id);

} // namespace Endpoints

QCoro::Task<void> createMessageRequest(QString recipientId, QString body);
QCoro::Task<void> acceptMessageRequest(QString id);
QCoro::Task<void> rejectMessageRequest(QString id);

} // namespace OrvaneAPI
