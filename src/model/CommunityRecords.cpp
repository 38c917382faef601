/*
 * Derives a post's hashtags from its body and gives the community records their wire form. Each
 * RecordFields specialization pairs JSON names with members, and the explicit RecordCoder
 * instantiation right after it compiles that record's coder in this file. The macros at the end
 * supply the header's operator== and the decodeRecord entry points. Post::tags reads only body and
 * builds its list anew on every call.
 */
#include "model/CommunityRecords.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

#include <QTextBoundaryFinder>

std::vector<QString> Post::tags() const
{
    // Words are cut at whole user-perceived characters, so "\r\n" (one character) does not
    // separate and a space carrying a combining mark is no space.
    std::vector<QString> tags;
    // keepWord keeps a word only when its first grapheme is the lone code unit '#' and more
    // follows it, so a '#' carrying a combining mark fails the firstCharEnd test. For "a #qt #",
    // "a" spans 0 to 1 with firstCharEnd 1 and is dropped. "#qt" spans 2 to 5 with firstCharEnd 3
    // and yields mid(3, 2) = "qt". The trailing "#" spans 6 to 7 and is dropped.
    const auto keepWord = [&](qsizetype start, qsizetype end, qsizetype firstCharEnd) {
        if (end > firstCharEnd && body.at(start) == u'#' && firstCharEnd == start + 1)
            tags.push_back(body.mid(firstCharEnd, end - firstCharEnd));
    };

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, body);
    // wordStart stays -1 while no word is open; wordFirstCharEnd records where the open word's
    // first grapheme ends, which keepWord needs to test the leading '#'.
    qsizetype wordStart = -1;
    qsizetype wordFirstCharEnd = -1;
    qsizetype position = 0;
    while (position < body.size()) {
        const qsizetype next = finder.toNextBoundary();
        // A negative boundary means none is left; the open word is still flushed after the loop.
        if (next < 0)
            break;
        // Only a one-code-unit grapheme that is a space or line feed separates, so tabs and a lone
        // "\r" stay inside words.
        const bool separator = next - position == 1 && (body.at(position) == u' ' || body.at(position) == u'\n');
        if (separator) {
            if (wordStart >= 0)
                keepWord(wordStart, position, wordFirstCharEnd);
            wordStart = -1;
        } else if (wordStart < 0) {
            wordStart = position;
            wordFirstCharEnd = next;
        }
        position = next;
    }
    // Flushes the last word when the body does not end in a separator.
    if (wordStart >= 0)
        keepWord(wordStart, body.size(), wordFirstCharEnd);
    return tags;
}

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

template<> struct RecordFields<PostMedia>
{
    static constexpr auto jsonFields()
    {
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
};
template struct RecordCoder<PostMedia>;

template<> struct RecordFields<Post::Counts>
{
    using Counts = Post::Counts;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("likes", &Counts::likes), field("bookmarks", &Counts::bookmarks),
                          field("reposts", &Counts::reposts), field("replies", &Counts::replies)};
    }
};
template struct RecordCoder<Post::Counts>;

template<> struct RecordFields<Post::Viewer>
{
    using Viewer = Post::Viewer;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("liked", &Viewer::liked), field("bookmarked", &Viewer::bookmarked),
                          field("reposted", &Viewer::reposted)};
    }
};
template struct RecordCoder<Post::Viewer>;

// Post is described after PostMedia, Counts and Viewer because a specialization must be declared
// before any use that would instantiate it, and Post's fields hold those records. replies holds
// Post again, so one description reads the whole reply tree, and a tree nested past the nesting
// bound fails the whole post.
template<> struct RecordFields<Post>
{
    static constexpr auto jsonFields()
    {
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
};
template struct RecordCoder<Post>;

template<> struct RecordFields<InteractionResult>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("postId", &InteractionResult::postId), field("kind", &InteractionResult::kind),
                          field("active", &InteractionResult::active), field("count", &InteractionResult::count)};
    }
};
template struct RecordCoder<InteractionResult>;

// CommunityPerson is decoded only inside a list envelope; no single-person entry is instantiated
// below.
template<> struct RecordFields<CommunityPerson>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &CommunityPerson::id),
                          field("name", &CommunityPerson::name),
                          field("initials", &CommunityPerson::initials),
                          field("program", &CommunityPerson::program),
                          field("yearLabel", &CommunityPerson::yearLabel),
                          field("avatarUrl", &CommunityPerson::avatarUrl),
                          field("following", &CommunityPerson::following)};
    }
};
template struct RecordCoder<CommunityPerson>;

} // namespace coding

// Equality is generated for each record whose header declares operator==, so not for
// InteractionResult. No ORVANE_ENCODABLE appears, so passing any of these records to encodeRecord
// ends in a link error.
ORVANE_RECORD_EQUALITY(PostMedia)
ORVANE_RECORD_EQUALITY(Post::Counts)
ORVANE_RECORD_EQUALITY(Post::Viewer)
ORVANE_RECORD_EQUALITY(Post)
ORVANE_RECORD_EQUALITY(CommunityPerson)

// What the service sends on its own.
ORVANE_DECODABLE(Post)
ORVANE_DECODABLE(ListEnvelope<Post>)
ORVANE_DECODABLE(InteractionResult)
ORVANE_DECODABLE(ListEnvelope<CommunityPerson>)
