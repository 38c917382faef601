#pragma once

#include "model/DeadlineRecord.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// The deadlines screen's two service calls: the list by the student's own state, and a change of
// that state. The service keeps Moodle's status; the client never changes it.
namespace DeadlinesAPI {

namespace Endpoints {

// GET deadlines, with "personal_state" when given (the empty text too: the service filters by
// it as sent).
Endpoint deadlines(const std::optional<QString> &personalState);
// PATCH deadlines/<id>/personal-state {"personal_state": state}, the id as one path segment.
Endpoint setDeadlineState(const QString &id, const QString &state);

} // namespace Endpoints

QCoro::Task<std::vector<Deadline>> deadlines(std::optional<QString> personalState);
QCoro::Task<Deadline> setDeadlineState(QString id, QString state);

} // namespace DeadlinesAPI
