#pragma once

#include "model/CommunityRecords.h"

#include <QString>

#include <optional>

// A like, bookmark or repost: the service's path word pairs one viewer flag with one counter.
// The feed and the post page change a post by the same step, optimistically and then by the
// service's answer.
namespace CommunityInteraction {

inline const QString likes = QStringLiteral("likes");
inline const QString bookmarks = QStringLiteral("bookmarks");
inline const QString reposts = QStringLiteral("reposts");

// What keeps one request per post and kind: the post id, ":" and the kind.
inline QString key(const QString &postId, const QString &kind)
{
    return postId + u':' + kind;
}

// Sets the kind's flag to `active` and its counter to `count`, or, with no count, one up or one
// down (never below 0). Another kind leaves the post as it was; returns whether it changed it.
bool apply(Post &post, const QString &kind, bool active, std::optional<qint64> count);

} // namespace CommunityInteraction
