#pragma once

#include "model/AccountRecords.h"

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

    friend bool operator==(const PostMedia &, const PostMedia &);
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

        friend bool operator==(const Counts &, const Counts &);
    };

    // The signed-in user's own marks on the post.
    struct Viewer
    {
        bool liked = false;
        bool bookmarked = false;
        bool reposted = false;

        friend bool operator==(const Viewer &, const Viewer &);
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

    friend bool operator==(const Post &, const Post &);
};

// The answer to setting or clearing a like, bookmark or repost. Not comparable.
struct InteractionResult
{
    QString postId;
    QString kind; // "likes", "bookmarks" or "reposts", as the counter it concerns
    bool active = false;
    qint64 count = 0;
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

    friend bool operator==(const CommunityPerson &, const CommunityPerson &);
};
