/*
 * Builds the endpoints for creating and deleting a post and for listing threads, and sends each
 * through the shared API client helpers.
 */
#include "features/community/CommunityPostAPI.h"

#include "network/OrvaneAPI.h"

namespace CommunityPostAPI {

Endpoint Endpoints::createPost(const QString &body, const QString &visibility,
                               const std::vector<OrvaneAPI::PostMediaBody> &media)
{
    OrvaneAPI::CreatePostBody record{body, visibility, std::nullopt, {}};
    // Each PostMediaBody becomes a media value through OrvaneAPI::mediaValue, in the given order.
    record.media.reserve(media.size());
    for (const OrvaneAPI::PostMediaBody &item : media)
        record.media.push_back(OrvaneAPI::mediaValue(item));
    return OrvaneAPI::makeEndpointWithBody(QStringLiteral("posts"), OrvaneAPI::postMethod, record);
}

Endpoint Endpoints::deletePost(const QString &id)
{
    return OrvaneAPI::makeEndpoint(QStringLiteral("posts/") + Endpoint::segment(id), OrvaneAPI::deleteMethod);
}

Endpoint Endpoints::threads()
{
    return OrvaneAPI::makeEndpoint(QStringLiteral("threads"), OrvaneAPI::getMethod);
}

QCoro::Task<Post> createPost(QString body, QString visibility, std::vector<OrvaneAPI::PostMediaBody> media)
{
    // The endpoint is built before the task is returned, so the arguments are used at once.
    return APIClient::shared().send<Post>(Endpoints::createPost(body, visibility, media));
}

QCoro::Task<void> deletePost(QString id)
{
    return OrvaneAPI::withPathId(&OrvaneAPI::sendIgnoringAnswer, [&] { return Endpoints::deletePost(id); });
}

QCoro::Task<std::vector<InboxThread>> threads()
{
    return OrvaneAPI::itemsOf<InboxThread>(Endpoints::threads());
}

} // namespace CommunityPostAPI
