/*
 * Builds a POST to "resources" that carries the resource body, and decodes the answer as a
 * SharedResource.
 */
#include "features/library/ResourcesAPI.h"

#include "network/OrvaneAPI.h"

using namespace OrvaneAPI;

namespace ResourcesAPI {

Endpoint Endpoints::createResource(const ResourceBody &body)
{
    return makeEndpointWithBody(QStringLiteral("resources"), postMethod, body);
}

QCoro::Task<SharedResource> createResource(ResourceBody body)
{
    return answerOf<SharedResource>(Endpoints::createResource(body));
}

} // namespace ResourcesAPI
