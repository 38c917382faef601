/*
 * Asks the service to start a Moodle sync with a bodiless POST whose answer is taken as
 * EmptyResponse.
 */
#include "network/OrvaneAPI/Moodle.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::syncMoodle()
{
    return Endpoint{QStringLiteral("integrations/moodle/sync"), postMethod};
}

QCoro::Task<EmptyResponse> syncMoodle()
{
    return APIClient::shared().send(Endpoints::syncMoodle());
}

} // namespace OrvaneAPI
