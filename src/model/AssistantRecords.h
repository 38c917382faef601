#pragma once

#include "model/JsonCoding.h"

#include <QString>

#include <optional>
#include <vector>

// One complete answer of the lesson assistant. Not comparable.
struct AssistantReply
{
    // The one citation record of the client; every field optional, so {} is a citation.
    struct Citation
    {
        std::optional<QString> label;
        std::optional<QString> source;
        std::optional<QString> pages;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("label", &Citation::label),
                              field("source", &Citation::source),
                              field("pages", &Citation::pages)};
        }
        ORVANE_RECORD_EQUALITY(Citation)
    };

    std::optional<QString> id;
    std::optional<QString> conversationId;
    QString answer;
    std::optional<std::vector<Citation>> citations;
    std::optional<std::vector<QString>> suggestions;
    std::optional<qint64> retrievedSourceCount;
    std::optional<QString> model;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &AssistantReply::id),
                          field("conversationId", &AssistantReply::conversationId),
                          field("answer", &AssistantReply::answer),
                          field("citations", &AssistantReply::citations),
                          field("suggestions", &AssistantReply::suggestions),
                          field("retrievedSourceCount", &AssistantReply::retrievedSourceCount),
                          field("model", &AssistantReply::model)};
    }
};

// The stored assistant conversation. Not comparable.
struct AssistantHistory
{
    struct Conversation
    {
        QString id;
        std::optional<QString> courseId;
        QString title;
        QString createdAt;
        QString updatedAt;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &Conversation::id),
                              field("courseId", &Conversation::courseId),
                              field("title", &Conversation::title),
                              field("createdAt", &Conversation::createdAt),
                              field("updatedAt", &Conversation::updatedAt)};
        }
    };

    // One stored message; "user" is the student, any other role the assistant. Identified by `id`.
    struct StoredMessage
    {
        QString id;
        QString role;
        QString content;
        std::vector<AssistantReply::Citation> citations; // may be empty, never missing
        std::optional<QString> courseId;
        std::optional<QString> lessonId;
        QString createdAt;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &StoredMessage::id),
                              field("role", &StoredMessage::role),
                              field("content", &StoredMessage::content),
                              field("citations", &StoredMessage::citations),
                              field("courseId", &StoredMessage::courseId),
                              field("lessonId", &StoredMessage::lessonId),
                              field("createdAt", &StoredMessage::createdAt)};
        }
    };

    std::optional<Conversation> conversation;
    std::vector<StoredMessage> items;
    qint64 total = 0;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("conversation", &AssistantHistory::conversation),
                          field("items", &AssistantHistory::items),
                          field("total", &AssistantHistory::total)};
    }
};

// The stream's opening event: which conversation and message the answer belongs to.
struct AssistantStreamMeta
{
    QString conversationId;
    QString messageId;

    static constexpr bool decodeOnly = true;
    static constexpr auto jsonFields()
    {
        return std::tuple{coding::field("conversationId", &AssistantStreamMeta::conversationId),
                          coding::field("messageId", &AssistantStreamMeta::messageId)};
    }
};

// One piece of answer text; an empty piece is valid.
struct AssistantStreamDelta
{
    QString delta;

    static constexpr bool decodeOnly = true;
    static constexpr auto jsonFields() { return std::tuple{coding::field("delta", &AssistantStreamDelta::delta)}; }
};

// The end of a streamed answer.
struct AssistantStreamDone
{
    QString id;
    QString conversationId;
    std::vector<AssistantReply::Citation> citations; // may be empty, never missing
    std::optional<QString> model;

    static constexpr bool decodeOnly = true;
    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &AssistantStreamDone::id),
                          field("conversationId", &AssistantStreamDone::conversationId),
                          field("citations", &AssistantStreamDone::citations),
                          field("model", &AssistantStreamDone::model)};
    }
};
