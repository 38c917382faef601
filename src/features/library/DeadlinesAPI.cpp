/*
 * Describes the service's deadlines routes as Endpoint values and turns each into a call: the list
 * GET with an optional state query, and a PATCH whose body carries the new personal state. The
 * free functions hand those endpoints to the shared request helpers and return their tasks as they
 * are.
 */
#include "features/library/DeadlinesAPI.h"

#include "network/OrvaneAPI.h"

namespace DeadlinesAPI {

using OrvaneAPI::answerOf;
using OrvaneAPI::itemsOf;
using OrvaneAPI::withPathId;

Endpoint Endpoints::deadlines(const std::optional<QString> &personalState)
{
    Endpoint endpoint = OrvaneAPI::makeEndpoint(QStringLiteral("deadlines"), OrvaneAPI::getMethod);
    if (personalState)
        endpoint.query.push_back({QStringLiteral("personal_state"), *personalState});
    return endpoint;
}

Endpoint Endpoints::setDeadlineState(const QString &id, const QString &state)
{
    return OrvaneAPI::makeEndpointWithBody(QStringLiteral("deadlines/") + Endpoint::segment(id) +
                                               QStringLiteral("/personal-state"),
                                           OrvaneAPI::patchMethod, OrvaneAPI::DeadlineStateBody{state});
}

QCoro::Task<std::vector<Deadline>> deadlines(std::optional<QString> personalState)
{
    return itemsOf<Deadline>(Endpoints::deadlines(personalState));
}

QCoro::Task<Deadline> setDeadlineState(QString id, QString state)
{
    return withPathId(&answerOf<Deadline>, [&] { return Endpoints::setDeadlineState(id, state); });
}

} // namespace DeadlinesAPI
