#include "network/OrvaneAPI/Moodle.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::syncMoodle()
{
    return Endpoint{QStringLiteral("integrations/moodle/sync"), postMethod};
}

Endpoint Endpoints::updateMoodleSelection(const std::vector<QString> &courseIds)
{
    return makeEndpointWithBody(QStringLiteral("integrations/moodle/courses"), putMethod,
                                MoodleSelectionBody{courseIds});
}

Endpoint Endpoints::updateMoodleSchedule(const std::optional<QString> &schedule, std::optional<bool> paused)
{
    return makeEndpointWithBody(QStringLiteral("integrations/moodle"), patchMethod,
                                MoodleScheduleBody{schedule, paused});
}

QCoro::Task<EmptyResponse> syncMoodle()
{
    return APIClient::shared().send(Endpoints::syncMoodle());
}

QCoro::Task<MoodleCourseCatalog> updateMoodleSelection(std::vector<QString> courseIds)
{
    return APIClient::shared().send<MoodleCourseCatalog>(Endpoints::updateMoodleSelection(courseIds));
}

QCoro::Task<MoodleConnection> updateMoodleSchedule(std::optional<QString> schedule, std::optional<bool> paused)
{
    return APIClient::shared().send<MoodleConnection>(Endpoints::updateMoodleSchedule(schedule, paused));
}

} // namespace OrvaneAPI
