/*
 * Serves the community: the feed tabs, posts and nested replies with media, likes, bookmarks and
 * reposts, people search, profiles and follows. Posts are JSON objects in m_state.posts, kept
 * newest first, with the author in "_author_id". A reply is a post whose "reply_to_id" names its
 * parent. Interaction marks live in m_state.interactions as post id, then kind, then a set of user
 * ids, and follows map each follower to the set of users followed. Each route holds the state
 * mutex while touching this data. visibleTo gates reads, replies, interactions and deletes, so a
 * hidden post answers 404 like a missing one.
 */
#include "CommunityRoutes.h"

#include "RouteSupport.h"

#include <algorithm>
#include <functional>

namespace studyservice {

namespace {

// Seconds in seven days (604800): how long the signed read URLs handed out for post media stay
// valid.
constexpr long long kMediaLinkLifetime = 7 * 24 * 3600;
// The composer allows 10,000 characters as a reader counts them; one such character may be a
// sequence of several code points (a family emoji, a flag), so the service counts code points
// with room for every text the composer lets through.
constexpr std::size_t kMaxPostCharacters = 100000;
// User id left out of the people list.
constexpr const char *kAiCorrespondent = "orvane-intelligence";

// Kinds accepted in the "posts/{id}/{kind}" path. Any other kind answers 404 before the state is
// locked.
bool knownInteraction(const std::string &kind)
{
    return kind == "likes" || kind == "bookmarks" || kind == "reposts";
}

} // namespace

CommunityRoutes::CommunityRoutes(StudyState &state)
    : m_state(state)
{}

// POST and DELETE on the same path share one handler with a set or clear flag. In the
// two-parameter paths, params[0] is the post or user id and params[1] is the kind.
void CommunityRoutes::registerRoutes(Router &router)
{
    router.add("GET", "feed", Access::SignedIn, [this](RouteCall &call) { return feed(call); });
    router.add("POST", "posts", Access::SignedIn, [this](RouteCall &call) { return createPost(call); });
    router.add("GET", "posts/{id}", Access::SignedIn, [this](RouteCall &call) { return post(call); });
    router.add("DELETE", "posts/{id}", Access::SignedIn, [this](RouteCall &call) { return deletePost(call); });
    router.add("POST", "posts/{id}/{kind}", Access::SignedIn,
               [this](RouteCall &call) { return interaction(call, true); });
    router.add("DELETE", "posts/{id}/{kind}", Access::SignedIn,
               [this](RouteCall &call) { return interaction(call, false); });
    router.add("GET", "users", Access::SignedIn, [this](RouteCall &call) { return people(call); });
    router.add("GET", "users/{id}", Access::SignedIn, [this](RouteCall &call) { return profile(call); });
    router.add("POST", "users/{id}/follow", Access::SignedIn, [this](RouteCall &call) { return follow(call, true); });
    router.add("DELETE", "users/{id}/follow", Access::SignedIn,
               [this](RouteCall &call) { return follow(call, false); });
}

// A post without "visibility" counts as public. Any other value than "public", such as
// "followers", needs the viewer to be the author or to follow the author. at() throws if a post
// lacks "_author_id".
bool CommunityRoutes::visibleTo(const StudyState &state, const Json &post, const std::string &viewerId)
{
    const std::string author = post.at("_author_id").get<std::string>();
    if (post.value("visibility", "public") == "public" || author == viewerId)
        return true;
    auto it = state.follows.find(viewerId);
    return it != state.follows.end() && it->second.count(author) != 0;
}

// Linear scan. The pointer goes into m_state.posts, so it is only valid until that array is
// inserted into or replaced.
Json *CommunityRoutes::postById(const std::string &id)
{
    for (Json &post : m_state.posts)
        if (post.at("id") == id)
            return &post;
    return nullptr;
}

// Counts are computed per viewer. "replies" counts only direct replies the viewer may see, not
// deeper descendants. With withReplies the function recurses, so each reply carries its own
// visible thread. Without it, the array holds nulls used only for the count. Each call scans every
// post.
Json CommunityRoutes::postJson(const Json &post, const std::string &viewerId, bool withReplies) const
{
    Json out = publicJson(post);
    const std::string id = post.at("id").get<std::string>();
    out["author"] = m_state.publicUser(post.at("_author_id").get<std::string>());
    auto marks = m_state.interactions.find(id);
    auto count = [&](const char *kind) -> long long {
        if (marks == m_state.interactions.end())
            return 0;
        auto it = marks->second.find(kind);
        return it == marks->second.end() ? 0 : static_cast<long long>(it->second.size());
    };
    auto marked = [&](const char *kind) {
        if (marks == m_state.interactions.end())
            return false;
        auto it = marks->second.find(kind);
        return it != marks->second.end() && it->second.count(viewerId) != 0;
    };
    // The list keeps newest first; a post page reads its replies oldest first.
    Json replies = Json::array();
    // Walking backwards over the newest-first list yields replies oldest first.
    for (auto it = m_state.posts.rbegin(); it != m_state.posts.rend(); ++it) {
        if (it->value("reply_to_id", Json(nullptr)) == Json(id) && visibleTo(m_state, *it, viewerId))
            replies.push_back(withReplies ? postJson(*it, viewerId, true) : Json(nullptr));
    }
    out["counts"] = Json{{"likes", count("likes")},
                         {"bookmarks", count("bookmarks")},
                         {"reposts", count("reposts")},
                         {"replies", replies.size()}};
    out["viewer"] =
        Json{{"liked", marked("likes")}, {"bookmarked", marked("bookmarks")}, {"reposted", marked("reposts")}};
    if (withReplies)
        out["replies"] = std::move(replies);
    return out;
}

// The mode defaults to "recommended". The limit defaults to 30 and is clamped to 1–100: "0" gives
// 1, "500" gives 100, and text stoll cannot read gives 422. stoll takes a leading number, so
// "12abc" gives 12. This is parsed before the lock is taken.
Reply CommunityRoutes::feed(RouteCall &call)
{
    const std::string mode = call.query("mode").value_or("recommended");
    if (mode != "recommended" && mode != "following" && mode != "bookmarks")
        throw ServiceError(422, "invalid_feed_mode");
    long long limit = 30;
    if (auto text = call.query("limit")) {
        try {
            limit = std::stoll(*text);
        } catch (const std::exception &) {
            throw ServiceError(422, kInvalidRequest);
        }
    }
    limit = std::clamp<long long>(limit, 1, 100);

    std::lock_guard lock(m_state.mutex);
    // operator[] gives a caller who follows no one an empty set, adding an entry for them.
    const auto &followed = m_state.follows[call.userId];
    Json items = Json::array();
    for (const Json &post : m_state.posts) {
        if (!visibleTo(m_state, post, call.userId))
            continue;
        const std::string id = post.at("id").get<std::string>();
        const bool isReply = !post.at("reply_to_id").is_null();
        // The bookmarks tab includes replies the caller bookmarked. The other tabs show only
        // top-level posts, and "following" further keeps only authors the caller follows.
        // "recommended" applies no filter beyond visibility.
        if (mode == "bookmarks") {
            auto marks = m_state.interactions.find(id);
            // operator[] adds an empty "bookmarks" set for a post that has other marks but no
            // bookmarks.
            if (marks == m_state.interactions.end() || marks->second["bookmarks"].count(call.userId) == 0)
                continue;
        } else if (isReply) {
            continue;
        } else if (mode == "following" && followed.count(post.at("_author_id").get<std::string>()) == 0) {
            continue;
        }
        items.push_back(postJson(post, call.userId, false));
        // Stops at the limit, so "total" is the number returned, not the number matching. With 50
        // matches and limit 30, it is 30.
        if (static_cast<long long>(items.size()) >= limit)
            break;
    }
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

// A hidden post answers the same 404 as a missing one. The page includes the whole visible reply
// tree.
Reply CommunityRoutes::post(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    const Json *found = postById(call.params.at(0));
    if (!found || !visibleTo(m_state, *found, call.userId))
        throw ServiceError(404, "post_not_found");
    return Reply::json(postJson(*found, call.userId, true));
}

// Each wanted item must be an object whose "id" names a community_image object owned by the poster
// and past the "presigned" state. Any other case answers 404. A "motion_id" makes the entry a live
// photo and goes through the same check. The entry gets a fresh random id and signed URLs.
Json CommunityRoutes::mediaEntry(const Json &wanted, const std::string &ownerId)
{
    if (!wanted.is_object())
        throw ServiceError(422, kInvalidRequest);
    const std::string id = requiredText(wanted, "id");
    const std::string alt = optionalText(wanted, "alt").value_or("");
    const auto motionId = optionalText(wanted, "motion_id");
    auto uploaded = [&](const std::string &objectId) -> const StoredObject & {
        const StoredObject *object = m_state.objectById(objectId);
        if (!object || object->ownerId != ownerId || object->purpose != "community_image" ||
            object->state == "presigned")
            throw ServiceError(404, "uploaded_object_not_found");
        return *object;
    };
    const StoredObject &image = uploaded(id);
    Json entry{{"id", "pm_" + randomHex(6)},
               {"type", motionId ? "live_photo" : "image"},
               {"object_key", image.objectKey},
               {"file_name", image.fileName},
               {"mime_type", image.mimeType},
               {"size_bytes", image.sizeBytes},
               {"alt", alt},
               {"url", m_state.signedReadUrl(image.objectKey, kMediaLinkLifetime)}};
    if (motionId) {
        const StoredObject &motion = uploaded(*motionId);
        entry["motion_id"] = motion.id;
        entry["motion_object_key"] = motion.objectKey;
        entry["motion_file_name"] = motion.fileName;
        entry["motion_mime_type"] = motion.mimeType;
        entry["motion_size_bytes"] = motion.sizeBytes;
        entry["motion_url"] = m_state.signedReadUrl(motion.objectKey, kMediaLinkLifetime);
    }
    return entry;
}

// Text that is empty after trimming is allowed only with media. A null "media" counts as absent.
// Length is checked in code points against kMaxPostCharacters before the lock is taken.
Reply CommunityRoutes::createPost(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string text = requiredText(body, "body");
    const std::string visibility = optionalText(body, "visibility").value_or("public");
    const auto replyTo = optionalText(body, "reply_to_id");
    if (visibility != "public" && visibility != "followers")
        throw ServiceError(422, "invalid_visibility");
    Json wantedMedia = Json::array();
    if (auto it = body.find("media"); it != body.end() && !it->is_null()) {
        if (!it->is_array())
            throw ServiceError(422, kInvalidRequest);
        wantedMedia = *it;
    }
    if (trimmed(text).empty() && wantedMedia.empty())
        throw ServiceError(422, "post_body_required");
    if (utf8Characters(text).size() > kMaxPostCharacters)
        throw ServiceError(422, "post_too_long");

    std::lock_guard lock(m_state.mutex);
    const Json *parent = nullptr;
    // A reply may target any visible post, including another reply, so threads nest. A hidden
    // parent answers 404.
    if (replyTo) {
        parent = postById(*replyTo);
        if (!parent || !visibleTo(m_state, *parent, call.userId))
            throw ServiceError(404, "post_not_found");
    }
    Json media = Json::array();
    // Media is resolved before anything is stored, so one bad item rejects the whole post.
    for (const Json &wanted : wantedMedia)
        media.push_back(mediaEntry(wanted, call.userId));
    // Replies get "r_" ids and posts "p_" ids, each followed by random hex. Posts made here never
    // carry a repost.
    Json created{{"id", (replyTo ? "r_" : "p_") + randomHex(6)},
                 {"body", text},
                 {"visibility", visibility},
                 {"reply_to_id", replyTo ? Json(*replyTo) : Json(nullptr)},
                 {"repost_of_id", nullptr},
                 {"media", std::move(media)},
                 {"created_at", nowText()},
                 {"_author_id", call.userId}};
    // Replying to oneself sends no notification. If the replier's user record is missing, a fixed
    // fallback name is used. The link opens the parent with the new reply's id as a query.
    if (parent) {
        const std::string parentAuthor = parent->at("_author_id").get<std::string>();
        if (parentAuthor != call.userId) {
            const User *me = m_state.userById(call.userId);
            addNotification(m_state, parentAuthor, "reply", (me ? me->name : std::string("同学")) + " 回复了你的帖子",
                            clippedText(text, 60),
                            "/community/posts/" + *replyTo + "?reply=" + created.at("id").get<std::string>(), "post",
                            *replyTo);
        }
    }
    // Inserting at the front shifts the array, which is why `parent` is read above before this
    // line. The answer then uses front(), the stored copy.
    m_state.posts.insert(m_state.posts.begin(), created);
    return Reply::json(postJson(m_state.posts.front(), call.userId, true));
}

// Visibility is checked before authorship, so a post the caller cannot see answers 404 rather than
// 403.
Reply CommunityRoutes::deletePost(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    const Json *found = postById(call.params.at(0));
    if (!found || !visibleTo(m_state, *found, call.userId))
        throw ServiceError(404, "post_not_found");
    if (found->at("_author_id") != call.userId)
        throw ServiceError(403, "not_post_author");
    // The post goes with every reply below it.
    std::set<std::string> doomed{call.params.at(0)};
    // Repeats passes until none adds an id. For p1 ← r1 ← r2 stored newest first, the first pass
    // meets r2 before r1 is doomed and adds only r1. The second pass adds r2, and the third adds
    // nothing and stops.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Json &post : m_state.posts) {
            const Json &parent = post.at("reply_to_id");
            if (parent.is_string() && doomed.count(parent.get<std::string>()) &&
                doomed.insert(post.at("id").get<std::string>()).second)
                grew = true;
        }
    }
    // Rebuilds the array from the surviving posts, moved over in order. The interaction marks of
    // every removed post are dropped with them.
    Json kept = Json::array();
    for (Json &post : m_state.posts)
        if (!doomed.count(post.at("id").get<std::string>()))
            kept.push_back(std::move(post));
    m_state.posts = std::move(kept);
    for (const std::string &id : doomed)
        m_state.interactions.erase(id);
    return Reply::noContent();
}

// Answers with the flag and count after the change. A repeated POST or DELETE is answered the same
// way without change.
Reply CommunityRoutes::interaction(RouteCall &call, bool active)
{
    const std::string &postId = call.params.at(0);
    const std::string &kind = call.params.at(1);
    if (!knownInteraction(kind))
        throw ServiceError(404, "not_found");
    std::lock_guard lock(m_state.mutex);
    const Json *found = postById(postId);
    if (!found || !visibleTo(m_state, *found, call.userId))
        throw ServiceError(404, "post_not_found");
    // operator[] creates the post's kind set even when a DELETE clears nothing.
    auto &who = m_state.interactions[postId][kind];
    // Setting a flag that is already set (or clearing one that is clear) changes nothing.
    const bool changed = active ? who.insert(call.userId).second : who.erase(call.userId) > 0;
    const std::string author = found->at("_author_id").get<std::string>();
    // Notifies only on an actual change to "set", never for one's own post and never for
    // bookmarks. Liking twice notifies once, while unliking and liking again notifies again.
    if (changed && active && author != call.userId && kind != "bookmarks") {
        const User *me = m_state.userById(call.userId);
        const std::string name = me ? me->name : std::string("同学");
        addNotification(m_state, author, kind == "likes" ? "like" : "repost",
                        name + (kind == "likes" ? " 赞了你的帖子" : " 转发了你的帖子"),
                        clippedText(found->at("body").get<std::string>(), 60), "/community/posts/" + postId, "post",
                        postId);
    }
    return Reply::json(Json{{"post_id", postId},
                            {"kind", kind},
                            {"active", who.count(call.userId) != 0},
                            {"count", static_cast<long long>(who.size())}});
}

// Scans every follower's set, so the cost grows with the number of users who follow anyone.
long long CommunityRoutes::followerCount(const std::string &userId) const
{
    long long count = 0;
    for (const auto &[follower, followed] : m_state.follows)
        if (followed.count(userId))
            ++count;
    return count;
}

// The search is trimmed and matched case-insensitively against the name, program and year label.
// An empty search matches everyone shown. Results are not limited, so "total" is every match.
Reply CommunityRoutes::people(RouteCall &call)
{
    const std::string search = trimmed(call.query("search").value_or(""));
    std::lock_guard lock(m_state.mutex);
    std::vector<std::pair<long long, Json>> found;
    for (const auto &[id, user] : m_state.users) {
        // The AI correspondent is reached through messages, not followed; people still in
        // onboarding have no profile to show yet.
        if (id == call.userId || id == kAiCorrespondent || !user.onboardingCompleted)
            continue;
        if (!search.empty() && !containsIgnoringCase(user.name, search) &&
            !containsIgnoringCase(user.program.value_or(""), search) &&
            !containsIgnoringCase(user.yearLabel.value_or(""), search))
            continue;
        found.emplace_back(followerCount(id), m_state.personCard(id, call.userId));
    }
    // Most followers first. stable_sort keeps the users map's order among equal counts, so ties
    // come out in a fixed order.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    Json items = Json::array();
    for (auto &[followers, card] : found)
        items.push_back(std::move(card));
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

// Unlike the people list, this shows any existing user, including ones still in onboarding.
// "blocked" is always false here.
Reply CommunityRoutes::profile(RouteCall &call)
{
    const std::string &id = call.params.at(0);
    std::lock_guard lock(m_state.mutex);
    const User *user = m_state.userById(id);
    if (!user)
        throw ServiceError(404, "user_not_found");
    Json out = m_state.personCard(id, call.userId);
    out["bio"] = user->bio ? Json(*user->bio) : Json(nullptr);
    out["blocked"] = false;
    out["followers_count"] = followerCount(id);
    auto followed = m_state.follows.find(id);
    out["following_count"] = followed == m_state.follows.end() ? 0 : static_cast<long long>(followed->second.size());
    return Reply::json(out);
}

// The existence check comes first, so an unknown id answers 404 even for oneself. Insert and erase
// on a set make repeats harmless: unfollowing someone not followed still answers 200 with
// "following" false.
Reply CommunityRoutes::follow(RouteCall &call, bool following)
{
    const std::string &id = call.params.at(0);
    std::lock_guard lock(m_state.mutex);
    if (!m_state.userById(id))
        throw ServiceError(404, "user_not_found");
    if (id == call.userId)
        throw ServiceError(422, "cannot_follow_self");
    if (following)
        m_state.follows[call.userId].insert(id);
    else
        m_state.follows[call.userId].erase(id);
    return Reply::json(Json{{"user_id", id}, {"following", following}, {"followers_count", followerCount(id)}});
}

} // namespace studyservice
