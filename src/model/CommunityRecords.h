#pragma once

#include "model/AccountRecords.h"
#include "model/JsonCoding.h"

#include <QString>

#include <optional>
#include <vector>

// One image of a post; a live photo adds its moving part in the `motion` fields. Identified by `id`.
struct PostMedia
{
    QString id;
    std::optional<QString> type; // "live_photo" is told apart
    std::optional<QString> objectKey;
    std::optional<QString> fileName;
    std::optional<QString> mimeType;
    std::optional<qint64> sizeBytes;
    std::optional<QString> alt;
    std::optional<QString> url;
    std::optional<QString> motionId;
    std::optional<QString> motionObjectKey;
    std::optional<QString> motionFileName;
    std::optional<QString> motionMimeType;
    std::optional<qint64> motionSizeBytes;
    std::optional<QString> motionUrl;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &PostMedia::id),
                          field("type", &PostMedia::type),
                          field("objectKey", &PostMedia::objectKey),
                          field("fileName", &PostMedia::fileName),
                          field("mimeType", &PostMedia::mimeType),
                          field("sizeBytes", &PostMedia::sizeBytes),
                          field("alt", &PostMedia::alt),
                          field("url", &PostMedia::url),
                          field("motionId", &PostMedia::motionId),
                          field("motionObjectKey", &PostMedia::motionObjectKey),
                          field("motionFileName", &PostMedia::motionFileName),
                          field("motionMimeType", &PostMedia::motionMimeType),
                          field("motionSizeBytes", &PostMedia::motionSizeBytes),
                          field("motionUrl", &PostMedia::motionUrl)};
    }
    ORVANE_RECORD_EQUALITY(PostMedia)
};

// One post or reply. Identified by `id`.
struct Post
{
    struct Counts
    {
        qint64 likes = 0;
        qint64 bookmarks = 0;
        qint64 reposts = 0;
        qint64 replies = 0;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("likes", &Counts::likes),
                              field("bookmarks", &Counts::bookmarks),
                              field("reposts", &Counts::reposts),
                              field("replies", &Counts::replies)};
        }
        ORVANE_RECORD_EQUALITY(Counts)
    };

    // The signed-in user's own marks on the post.
    struct Viewer
    {
        bool liked = false;
        bool bookmarked = false;
        bool reposted = false;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("liked", &Viewer::liked),
                              field("bookmarked", &Viewer::bookmarked),
                              field("reposted", &Viewer::reposted)};
        }
        ORVANE_RECORD_EQUALITY(Viewer)
    };

    QString id;
    QString body;
    std::optional<QString> visibility; // "public" or "followers" when the client writes one
    std::optional<QString> replyToId;
    std::optional<QString> repostOfId;
    std::optional<std::vector<PostMedia>> media;
    std::optional<QString> createdAt;
    OrvaneUser author;
    Counts counts;
    Viewer viewer;
    std::optional<std::vector<Post>> replies; // full posts, as deep as the service nests them

    // The hashtags of `body`, derived each time: every space- or line-feed-separated word that
    // starts with "#" and has more, without that "#", in order and with duplicates.
    std::vector<QString> tags() const;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &Post::id),
                          field("body", &Post::body),
                          field("visibility", &Post::visibility),
                          field("replyToId", &Post::replyToId),
                          field("repostOfId", &Post::repostOfId),
                          field("media", &Post::media),
                          field("createdAt", &Post::createdAt),
                          field("author", &Post::author),
                          field("counts", &Post::counts),
                          field("viewer", &Post::viewer),
                          field("replies", &Post::replies)};
    }
    ORVANE_RECORD_EQUALITY(Post)
};

// The answer to setting or clearing a like, bookmark or repost. Not comparable.
struct InteractionResult
{
    QString postId;
    QString kind; // "likes", "bookmarks" or "reposts", as the counter it concerns
    bool active = false;
    qint64 count = 0;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("postId", &InteractionResult::postId),
                          field("kind", &InteractionResult::kind),
                          field("active", &InteractionResult::active),
                          field("count", &InteractionResult::count)};
    }
};

// A short person card. Identified by `id`.
struct CommunityPerson
{
    QString id;
    QString name;
    QString initials;
    std::optional<QString> program;
    std::optional<QString> yearLabel;
    std::optional<QString> avatarUrl;
    std::optional<bool> following; // absent when the service does not say

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &CommunityPerson::id),
                          field("name", &CommunityPerson::name),
                          field("initials", &CommunityPerson::initials),
                          field("program", &CommunityPerson::program),
                          field("yearLabel", &CommunityPerson::yearLabel),
                          field("avatarUrl", &CommunityPerson::avatarUrl),
                          field("following", &CommunityPerson::following)};
    }
    ORVANE_RECORD_EQUALITY(CommunityPerson)
};
