#pragma once

#include "model/CommunityRecords.h"

#include <QString>
#include <QUrl>

#include <array>
#include <optional>

// The feed's tabs; the raw value is the feed's "mode" on the wire.
enum class CommunityFeedTab { Recommended, Following, Bookmarks };

namespace CommunityFeedTabs {

inline constexpr std::array<CommunityFeedTab, 3> all{CommunityFeedTab::Recommended, CommunityFeedTab::Following,
                                                     CommunityFeedTab::Bookmarks};
QString rawValue(CommunityFeedTab tab);
// Exactly one of the three raw values, letter case included; anything else is no tab.
std::optional<CommunityFeedTab> fromRawValue(const QString &raw);
QString label(CommunityFeedTab tab);

} // namespace CommunityFeedTabs

// What the loaded feed is narrowed to on the client: a hashtag (without "#") or a keyword.
// Equal only for the same kind and exactly the same text.
struct CommunityFilter
{
    enum class Kind { Tag, Keyword };

    Kind kind = Kind::Tag;
    QString text;

    static CommunityFilter tag(QString tag) { return {Kind::Tag, std::move(tag)}; }
    static CommunityFilter keyword(QString keyword) { return {Kind::Keyword, std::move(keyword)}; }
    bool isTag() const { return kind == Kind::Tag; }
    bool isKeyword() const { return kind == Kind::Keyword; }

    // Whether `post` passes: a tag equal to a hashtag of the post in any letter case; a keyword
    // contained in the body or in a hashtag, in any letter case.
    bool matches(const Post &post) const;

    friend bool operator==(const CommunityFilter &, const CommunityFilter &) = default;
};

// Which destination a community screen serves: its title and the tab its first load uses.
enum class CommunityMode { Recommended, Bookmarks };

// The web link of a post and the mail that reports one.
namespace CommunityLinks {

// https, the service's host, "/community/posts/" and the id as one percent-encoded path part.
std::optional<QUrl> postURL(const QString &id);
// Puts exactly the post's link on the clipboard as plain text; false when no link forms or the
// clipboard did not take it.
bool copyPostLink(const Post &post);
// A mailto link to the support address with the subject "举报动态 <id>" and a body that names
// the link and the author and leaves the reason open.
std::optional<QUrl> reportURL(const Post &post);

} // namespace CommunityLinks
