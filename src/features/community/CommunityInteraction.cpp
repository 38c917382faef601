#include "features/community/CommunityInteraction.h"

#include <algorithm>

namespace CommunityInteraction {

bool apply(Post &post, const QString &kind, bool active, std::optional<qint64> count)
{
    bool *flag = nullptr;
    qint64 *counter = nullptr;
    if (kind == likes) {
        flag = &post.viewer.liked;
        counter = &post.counts.likes;
    } else if (kind == bookmarks) {
        flag = &post.viewer.bookmarked;
        counter = &post.counts.bookmarks;
    } else if (kind == reposts) {
        flag = &post.viewer.reposted;
        counter = &post.counts.reposts;
    } else {
        return false;
    }
    *flag = active;
    *counter = count ? *count : std::max<qint64>(0, *counter + (active ? 1 : -1));
    return true;
}

} // namespace CommunityInteraction
