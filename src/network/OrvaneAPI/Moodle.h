#pragma once

// The student's Moodle link once it exists. Connecting belongs to the account area; reading
// Moodle again is asked for by the shell as well, and the selection and schedule wait for the
// settings that will edit them.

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
Endpoint updateMoodleSelection(const std::vector<QString> &courseIds);
Endpoint updateMoodleSchedule(const std::optional<QString> &schedule, std::optional<bool> paused);

} // namespace Endpoints

// Asks the service to start reading Moodle now; the answer is any object.
QCoro::Task<EmptyResponse> syncMoodle();
QCoro::Task<MoodleCourseCatalog> updateMoodleSelection(std::vector<QString> courseIds);
QCoro::Task<MoodleConnection> updateMoodleSchedule(std::optional<QString> schedule, std::optional<bool> paused);

} // namespace OrvaneAPI
