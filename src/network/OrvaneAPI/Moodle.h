#pragma once

// The student's Moodle link once it exists. Connecting it, and the selection and schedule the
// settings edit, belong to the account area; reading Moodle again is asked for by the shell as well.

#include "model/MoodleRecords.h"
#include "network/APIClient.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint syncMoodle();

} // namespace Endpoints

// Asks the service to start reading Moodle now; the answer is any object.
QCoro::Task<EmptyResponse> syncMoodle();

} // namespace OrvaneAPI
