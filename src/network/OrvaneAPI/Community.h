#pragma once

// Posts, interactions and people: the community area and the messages area (a classmate's
// profile) both call them.

#include "model/CommunityRecords.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint feed(const QString &mode, qint64 limit);
Endpoint post(const QString &id);
Endpoint createPost(const QString &body, const std::optional<QString> &replyTo,
                    const std::vector<PostMediaBody> &media);
Endpoint setInteraction(const QString &postId, const QString &kind, bool active);
Endpoint setFollow(const QString &userId, bool following);
Endpoint people(const std::optional<QString> &search);

} // namespace Endpoints

// `mode` is "recommended", "following" or "bookmarks".
QCoro::Task<std::vector<Post>> feed(QString mode, qint64 limit);
QCoro::Task<Post> post(QString id);
// Always public; a reply names the post in `replyTo`.
QCoro::Task<Post> createPost(QString body, std::optional<QString> replyTo, std::vector<PostMediaBody> media);
// `kind` is "likes", "bookmarks" or "reposts"; `active` false takes the mark away.
QCoro::Task<InteractionResult> setInteraction(QString postId, QString kind, bool active);
QCoro::Task<void> setFollow(QString userId, bool following);
// No search text, or an empty one, lists without a filter.
QCoro::Task<std::vector<CommunityPerson>> people(std::optional<QString> search);

} // namespace OrvaneAPI
