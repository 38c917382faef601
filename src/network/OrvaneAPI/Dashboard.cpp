/*
 * Fetches the dashboard; with no id in the path, the request is built up front and decoded by
 * answerOf.
 */
#include "network/OrvaneAPI/Dashboard.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::dashboard()
{
    return makeEndpoint(QStringLiteral("dashboard"), getMethod);
}

QCoro::Task<Dashboard> dashboard()
{
    return answerOf<Dashboard>(Endpoints::dashboard());
}

} // namespace OrvaneAPI
