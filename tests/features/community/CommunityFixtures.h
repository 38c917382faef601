/*
 * Builds JSON objects in the shape the community service sends, so a test can plan its answers
 * without a server. author feeds post, post feeds page, and pageOf numbers posts "p0", "p1"… into
 * a page whose total equals its item count; interaction and person build the smaller answers. Each
 * builder returns a fresh Json value, so the fixtures share no state between calls.
 */
#pragma once

#include "model/JsonCoding.h"

#include <QString>

#include <string>
#include <vector>

// Posts and pages in the service's wire form, for answers a test plans.
namespace CommunityFixtures {

inline Json author(const std::string &id = "u_author", const std::string &name = "宋嘉禾")
{
    // substr(0, 3) counts bytes of the std::string, not characters: "abcdef" gives "abc", and a
    // two-byte name gives both bytes.
    return Json{
        {"id", id}, {"name", name}, {"initials", name.substr(0, 3)}, {"program", "药学"}, {"year_label", "大三"}};
}

inline Json post(const std::string &id, const std::string &body = "一条动态", long long likes = 0, bool liked = false,
                 Json media = Json::array(), Json writer = author())
{
    // Only the likes count and the viewer's liked flag vary; bookmarks stay 3, replies 2, reposts
    // 0, and created_at is fixed, so any time-relative text is stable between runs.
    return Json{{"id", id},
                {"body", body},
                {"visibility", "public"},
                {"reply_to_id", nullptr},
                {"repost_of_id", nullptr},
                {"media", std::move(media)},
                {"created_at", "2026-12-15T08:00:00Z"},
                {"author", std::move(writer)},
                {"counts", Json{{"likes", likes}, {"bookmarks", 3}, {"reposts", 0}, {"replies", 2}}},
                {"viewer", Json{{"liked", liked}, {"bookmarked", false}, {"reposted", false}}}};
}

inline Json page(std::vector<Json> posts)
{
    // The size is read before the vector is moved into the Json, since a moved-from vector's size
    // is unspecified.
    const auto total = posts.size();
    return Json{{"items", std::move(posts)}, {"total", total}};
}

// `count` posts "p0", "p1", … with the body `body`.
inline Json pageOf(int count, const std::string &body = "一条动态")
{
    std::vector<Json> posts;
    // A count of zero or less gives an empty page whose total is 0.
    for (int index = 0; index < count; ++index)
        posts.push_back(post("p" + std::to_string(index), body));
    return page(std::move(posts));
}

inline Json interaction(const std::string &postId, const std::string &kind, bool active, long long count)
{
    return Json{{"post_id", postId}, {"kind", kind}, {"active", active}, {"count", count}};
}

// program and year default to JSON null rather than an empty string, so a row can be shown with
// neither.
inline Json person(const std::string &id, bool following, Json program = nullptr, Json year = nullptr)
{
    return Json{{"id", id},
                {"name", "同学" + id},
                {"initials", "T"},
                {"program", std::move(program)},
                {"year_label", std::move(year)},
                {"avatar_url", nullptr},
                {"following", following}};
}

} // namespace CommunityFixtures
