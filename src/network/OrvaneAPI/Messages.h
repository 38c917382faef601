#pragma once

// Message requests between students. No area shows them yet; the area that does, alone, takes
// these calls into its own API.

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
