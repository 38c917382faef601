#pragma once

// Deadlines. No area shows them yet; the area that does, alone, takes these calls into its own
// API.

#include "model/DeadlineRecord.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint deadlines(const std::optional<QString> &personalState);
Endpoint setDeadlineState(const QString &id, const QString &state);

} // namespace Endpoints

// Any given state filters, the empty one included.
QCoro::Task<std::vector<Deadline>> deadlines(std::optional<QString> personalState);
QCoro::Task<Deadline> setDeadlineState(QString id, QString state);

} // namespace OrvaneAPI
