/*
 * Calls the shared-resource endpoints: a list narrowed by optional search and category texts, the
 * completion of an uploaded resource with the size the client expects, and a download lookup. The
 * two calls that take an id build their paths inside the lambda they hand to withPathId.
 */
#include "network/OrvaneAPI/Resources.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::resources(const std::optional<QString> &search, const std::optional<QString> &category)
{
    Endpoint endpoint = makeEndpoint(QStringLiteral("resources"), getMethod);
    // addIfNotEmpty leaves out both absent and empty texts: (nullopt, "notes") gives only
    // category=notes, and ("", "") gives no query at all.
    addIfNotEmpty(endpoint.query, QStringLiteral("search"), search);
    addIfNotEmpty(endpoint.query, QStringLiteral("category"), category);
    return endpoint;
}

Endpoint Endpoints::completeResource(const QString &id, qint64 expectedSize)
{
    return makeEndpointWithBody(QStringLiteral("resources/") + Endpoint::segment(id) + QStringLiteral("/complete"),
                                postMethod, ResourceCompleteBody{expectedSize});
}

Endpoint Endpoints::resourceDownload(const QString &id)
{
    // The answer is decoded as a ResourceDownload record; the file itself is not streamed here.
    return makeEndpoint(QStringLiteral("resources/") + Endpoint::segment(id) + QStringLiteral("/download"), getMethod);
}

QCoro::Task<std::vector<SharedResource>> resources(std::optional<QString> search, std::optional<QString> category)
{
    return itemsOf<SharedResource>(Endpoints::resources(search, category));
}

QCoro::Task<SharedResource> completeResource(QString id, qint64 expectedSize)
{
    return withPathId(&answerOf<SharedResource>, [&] { return Endpoints::completeResource(id, expectedSize); });
}

QCoro::Task<ResourceDownload> resourceDownload(QString id)
{
    return withPathId(&answerOf<ResourceDownload>, [&] { return Endpoints::resourceDownload(id); });
}

} // namespace OrvaneAPI
