/*
 * Builds and sends the two deadline calls: a GET of the list, optionally filtered by personal
 * state, and a PATCH of one deadline's personal state that returns the updated deadline.
 */
#include "network/OrvaneAPI/Deadlines.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::deadlines(const std::optional<QString> &personalState)
{
    Endpoint endpoint = makeEndpoint(QStringLiteral("deadlines"), getMethod);
    // Presence alone decides here: an engaged but empty string still adds personal_state to the
    // query, with an empty value.
    if (personalState)
        endpoint.query.push_back({QStringLiteral("personal_state"), *personalState});
    return endpoint;
}

Endpoint Endpoints::setDeadlineState(const QString &id, const QString &state)
{
    return makeEndpointWithBody(QStringLiteral("deadlines/") + Endpoint::segment(id) +
                                    QStringLiteral("/personal-state"),
                                patchMethod, DeadlineStateBody{state});
}

QCoro::Task<std::vector<Deadline>> deadlines(std::optional<QString> personalState)
{
    return itemsOf<Deadline>(Endpoints::deadlines(personalState));
}

QCoro::Task<Deadline> setDeadlineState(QString id, QString state)
{
    return withPathId(&answerOf<Deadline>, [&] { return Endpoints::setDeadlineState(id, state); });
}

} // namespace OrvaneAPI
