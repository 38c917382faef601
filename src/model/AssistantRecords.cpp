/*
 * Sets up the JSON wire form of the lesson assistant's records: a complete reply with its
 * citations, the stored conversation history, and the three kinds of streamed events. The reply
 * and history records are instantiated with RecordCoder, while the three stream records use
 * RecordDecoder. Citation is specialised first because the reply, the stored messages and the
 * stream's closing event all nest it. Only Citation receives equality here.
 */
#include "model/AssistantRecords.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

// All three keys map to optional strings; Citation comes ahead of every record that holds a list
// of it.
template<> struct RecordFields<AssistantReply::Citation>
{
    using Citation = AssistantReply::Citation;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("label", &Citation::label), field("source", &Citation::source),
                          field("pages", &Citation::pages)};
    }
};
template struct RecordCoder<AssistantReply::Citation>;

template<> struct RecordFields<AssistantReply>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &AssistantReply::id),
                          field("conversationId", &AssistantReply::conversationId),
                          field("answer", &AssistantReply::answer),
                          field("citations", &AssistantReply::citations),
                          field("suggestions", &AssistantReply::suggestions),
                          field("retrievedSourceCount", &AssistantReply::retrievedSourceCount),
                          field("model", &AssistantReply::model)};
    }
};
template struct RecordCoder<AssistantReply>;

// Conversation and StoredMessage come before AssistantHistory, whose "conversation" and "items"
// fields nest them.
template<> struct RecordFields<AssistantHistory::Conversation>
{
    using Conversation = AssistantHistory::Conversation;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Conversation::id), field("courseId", &Conversation::courseId),
                          field("title", &Conversation::title), field("createdAt", &Conversation::createdAt),
                          field("updatedAt", &Conversation::updatedAt)};
    }
};
template struct RecordCoder<AssistantHistory::Conversation>;

template<> struct RecordFields<AssistantHistory::StoredMessage>
{
    using StoredMessage = AssistantHistory::StoredMessage;

    static constexpr auto jsonFields()
    {
        // "citations" reuses the Citation coding, the same one AssistantReply uses for its own
        // list.
        return std::tuple{field("id", &StoredMessage::id),
                          field("role", &StoredMessage::role),
                          field("content", &StoredMessage::content),
                          field("citations", &StoredMessage::citations),
                          field("courseId", &StoredMessage::courseId),
                          field("lessonId", &StoredMessage::lessonId),
                          field("createdAt", &StoredMessage::createdAt)};
    }
};
template struct RecordCoder<AssistantHistory::StoredMessage>;

template<> struct RecordFields<AssistantHistory>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("conversation", &AssistantHistory::conversation),
                          field("items", &AssistantHistory::items), field("total", &AssistantHistory::total)};
    }
};
template struct RecordCoder<AssistantHistory>;

template<> struct RecordFields<AssistantStreamMeta>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("conversationId", &AssistantStreamMeta::conversationId),
                          field("messageId", &AssistantStreamMeta::messageId)};
    }
};
// The stream records are instantiated through RecordDecoder rather than the RecordCoder used for
// the records above.
template struct RecordDecoder<AssistantStreamMeta>;

template<> struct RecordFields<AssistantStreamDelta>
{
    static constexpr auto jsonFields() { return std::tuple{field("delta", &AssistantStreamDelta::delta)}; }
};
template struct RecordDecoder<AssistantStreamDelta>;

template<> struct RecordFields<AssistantStreamDone>
{
    static constexpr auto jsonFields()
    {
        // citations here is a plain vector, while AssistantReply holds an optional one; both nest
        // the same Citation coding.
        return std::tuple{
            field("id", &AssistantStreamDone::id), field("conversationId", &AssistantStreamDone::conversationId),
            field("citations", &AssistantStreamDone::citations), field("model", &AssistantStreamDone::model)};
    }
};
template struct RecordDecoder<AssistantStreamDone>;

} // namespace coding

// Only the citation gets equality; AssistantReply and AssistantHistory stay without one.
ORVANE_RECORD_EQUALITY(AssistantReply::Citation)

// What the service sends on its own.
ORVANE_DECODABLE(AssistantHistory)
ORVANE_DECODABLE(AssistantStreamMeta)
ORVANE_DECODABLE(AssistantStreamDelta)
ORVANE_DECODABLE(AssistantStreamDone)
