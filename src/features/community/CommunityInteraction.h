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

// What a kind shows on a post: its viewer flag and its counter.
struct Mark
{
    bool active = false;
    qint64 count = 0;
    friend bool operator==(const Mark &, const Mark &) = default;
};

// Sets the kind's flag to `active` and its counter to `count`, or, with no count, one up or one
// down (never below 0). Returns what the kind shows then; another kind leaves the post as it was
// and gives nothing.
std::optional<Mark> apply(Post &post, const QString &kind, bool active, std::optional<qint64> count);

// Takes back the optimistic step that left `step` on the post, by the opposite step, but only
// while the post still shows it: a reload that brought the service's copy meanwhile is what the
// service holds, and stays. Returns whether it changed the post.
bool takeBack(Post &post, const QString &kind, const Mark &step);

} // namespace CommunityInteraction
