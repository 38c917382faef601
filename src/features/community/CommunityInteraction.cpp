/*
 * Maps an interaction kind onto a post's viewer flag and counter, and changes both for the
 * optimistic step and for its undo.
 */
#include "features/community/CommunityInteraction.h"

#include <algorithm>

namespace CommunityInteraction {

namespace {

// The flag and the counter a kind pairs, or nulls for another kind.
std::pair<bool *, qint64 *> interactionFields(Post &post, const QString &kind)
{
    if (kind == likes)
        return {&post.viewer.liked, &post.counts.likes};
    if (kind == bookmarks)
        return {&post.viewer.bookmarked, &post.counts.bookmarks};
    if (kind == reposts)
        return {&post.viewer.reposted, &post.counts.reposts};
    return {nullptr, nullptr};
}

} // namespace

std::optional<Mark> apply(Post &post, const QString &kind, bool active, std::optional<qint64> count)
{
    // With no count, unliking a post at 0 gives max(0, -1) = 0.
    const auto [flag, counter] = interactionFields(post, kind);
    if (!flag)
        return std::nullopt;
    *flag = active;
    *counter = count ? *count : std::max<qint64>(0, *counter + (active ? 1 : -1));
    return Mark{*flag, *counter};
}

bool takeBack(Post &post, const QString &kind, const Mark &step)
{
    const auto [flag, counter] = interactionFields(post, kind);
    if (!flag || Mark{*flag, *counter} != step)
        return false;
    // Example: a post with 3 likes that is not yet liked; apply(likes, true) leaves {true, 4}, and
    // takeBack with {true, 4} applies false to give {false, 3}.
    apply(post, kind, !step.active, std::nullopt);
    return true;
}

} // namespace CommunityInteraction
