/*
 * Builds the community requests (feed, posts, interactions, follows, people) and sends each one;
 * calls whose path holds a caller-given id or kind hand their builder to withPathId as a lambda,
 * while the others build up front and go to itemsOf, answerOf or APIClient directly.
 */
#include "network/OrvaneAPI/Community.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::feed(const QString &mode, qint64 limit)
{
    Endpoint endpoint = makeEndpoint(QStringLiteral("feed"), getMethod);
    // Mode and limit go in the query, not the path, so nothing here can throw; a limit of 20 is
    // sent as "20".
    endpoint.query = {{QStringLiteral("mode"), mode}, {QStringLiteral("limit"), QString::number(limit)}};
    return endpoint;
}

Endpoint Endpoints::post(const QString &id)
{
    return makeEndpoint(QStringLiteral("posts/") + Endpoint::segment(id), getMethod);
}

Endpoint Endpoints::createPost(const QString &body, const std::optional<QString> &replyTo,
                               const std::vector<PostMediaBody> &media)
{
    // Visibility is fixed to "public" whatever the caller wants, and media starts empty so the
    // loop below fills it.
    CreatePostBody record{body, QStringLiteral("public"), replyTo, {}};
    record.media.reserve(media.size());
    // Each item is converted through mediaValue, keeping the caller's order.
    for (const PostMediaBody &item : media)
        record.media.push_back(mediaValue(item));
    return makeEndpointWithBody(QStringLiteral("posts"), postMethod, record);
}

Endpoint Endpoints::setInteraction(const QString &postId, const QString &kind, bool active)
{
    // Both the post id and the kind are path segments, so an empty kind throws just as an empty id
    // does; "p1" with "likes" gives posts/p1/likes, sent as POST to set and DELETE to clear.
    return makeEndpoint(QStringLiteral("posts/") + Endpoint::segment(postId) + u'/' + Endpoint::segment(kind),
                        active ? postMethod : deleteMethod);
}

Endpoint Endpoints::setFollow(const QString &userId, bool following)
{
    return makeEndpoint(QStringLiteral("users/") + Endpoint::segment(userId) + QStringLiteral("/follow"),
                        following ? postMethod : deleteMethod);
}

Endpoint Endpoints::people(const std::optional<QString> &search)
{
    Endpoint endpoint = makeEndpoint(QStringLiteral("users"), getMethod);
    addIfNotEmpty(endpoint.query, QStringLiteral("search"), search);
    return endpoint;
}

QCoro::Task<std::vector<Post>> feed(QString mode, qint64 limit)
{
    return itemsOf<Post>(Endpoints::feed(mode, limit));
}

QCoro::Task<Post> post(QString id)
{
    return withPathId(&answerOf<Post>, [&] { return Endpoints::post(id); });
}

QCoro::Task<Post> createPost(QString body, std::optional<QString> replyTo, std::vector<PostMediaBody> media)
{
    // No path segment can be invalid here, so the request is built and sent at once.
    return APIClient::shared().send<Post>(Endpoints::createPost(body, replyTo, media));
}

QCoro::Task<InteractionResult> setInteraction(QString postId, QString kind, bool active)
{
    return withPathId(&answerOf<InteractionResult>, [&] { return Endpoints::setInteraction(postId, kind, active); });
}

QCoro::Task<void> setFollow(QString userId, bool following)
{
    return withPathId(&sendIgnoringAnswer, [&] { return Endpoints::setFollow(userId, following); });
}

QCoro::Task<std::vector<CommunityPerson>> people(std::optional<QString> search)
{
    return itemsOf<CommunityPerson>(Endpoints::people(search));
}

} // namespace OrvaneAPI
