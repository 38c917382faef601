#pragma once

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

        friend bool operator==(const Citation &, const Citation &);
    };

    std::optional<QString> id;
    std::optional<QString> conversationId;
    QString answer;
    std::optional<std::vector<Citation>> citations;
    std::optional<std::vector<QString>> suggestions;
    std::optional<qint64> retrievedSourceCount;
    std::optional<QString> model;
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
    };

    std::optional<Conversation> conversation;
    std::vector<StoredMessage> items;
    qint64 total = 0;
};

// The stream's opening event: which conversation and message the answer belongs to.
struct AssistantStreamMeta
{
    QString conversationId;
    QString messageId;
};

// One piece of answer text; an empty piece is valid.
struct AssistantStreamDelta
{
    QString delta;
};

// The end of a streamed answer.
struct AssistantStreamDone
{
    QString id;
    QString conversationId;
    std::vector<AssistantReply::Citation> citations; // may be empty, never missing
    std::optional<QString> model;
};
