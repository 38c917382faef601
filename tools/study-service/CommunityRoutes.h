#pragma once

#include "Router.h"
#include "StudyState.h"

namespace studyservice {

// The community: feed tabs, posts with replies and media, likes, bookmarks and reposts, people
// (search, profiles) and follows.
class CommunityRoutes
{
public:
    explicit CommunityRoutes(StudyState &state);

    void registerRoutes(Router &router);

    // Whether `viewerId` may see the post: public ones, one's own, and followers-only ones of people
    // one follows. Callers hold the mutex.
    static bool visibleTo(const StudyState &state, const Json &post, const std::string &viewerId);

private:
    Reply feed(RouteCall &call);
    Reply post(RouteCall &call);
    Reply createPost(RouteCall &call);
    Reply deletePost(RouteCall &call);
    Reply interaction(RouteCall &call, bool active);
    Reply people(RouteCall &call);
    Reply profile(RouteCall &call);
    Reply follow(RouteCall &call, bool following);

    // Callers hold the mutex.
    Json postJson(const Json &post, const std::string &viewerId, bool withReplies) const;
    Json *postById(const std::string &id);
    Json mediaEntry(const Json &wanted, const std::string &ownerId);
    long long followerCount(const std::string &userId) const;

    StudyState &m_state;
};

} // namespace studyservice
