#pragma once

#include "model/CommunityRecords.h"
#include "model/JsonCoding.h"

#include <QString>

#include <optional>

// One direct message. Identified by `id`.
struct ChatMessage
{
    QString id;
    std::optional<QString> threadId;
    QString senderId;
    QString body; // may be empty
    std::optional<QString> status;
    std::optional<QString> createdAt;
    std::optional<QString> readAt;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &ChatMessage::id),
                          field("threadId", &ChatMessage::threadId),
                          field("senderId", &ChatMessage::senderId),
                          field("body", &ChatMessage::body),
                          field("status", &ChatMessage::status),
                          field("createdAt", &ChatMessage::createdAt),
                          field("readAt", &ChatMessage::readAt)};
    }
    ORVANE_RECORD_EQUALITY(ChatMessage)
};

// One conversation with one other person. Identified by `id`.
struct MessageThread
{
    // The message request through which a first contact starts the thread.
    struct Request
    {
        QString id;
        QString senderId;
        QString recipientId;
        QString state; // "pending", "accepted" or "rejected"

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &Request::id),
                              field("senderId", &Request::senderId),
                              field("recipientId", &Request::recipientId),
                              field("state", &Request::state)};
        }
        ORVANE_RECORD_EQUALITY(Request)
    };

    QString id;
    QString relationshipState; // "active", "pending" or "rejected"
    std::optional<QString> updatedAt;
    std::optional<CommunityPerson> otherUser;
    std::optional<ChatMessage> lastMessage;
    std::optional<Request> request;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &MessageThread::id),
                          field("relationshipState", &MessageThread::relationshipState),
                          field("updatedAt", &MessageThread::updatedAt),
                          field("otherUser", &MessageThread::otherUser),
                          field("lastMessage", &MessageThread::lastMessage),
                          field("request", &MessageThread::request)};
    }
    ORVANE_RECORD_EQUALITY(MessageThread)
};

// The viewer's access to AI replies in one thread.
struct OrvaneAIAccess
{
    std::optional<QString> plan;
    std::optional<bool> canReply; // false when the AI will not answer the viewer here
    std::optional<QString> planUrl;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("plan", &OrvaneAIAccess::plan),
                          field("canReply", &OrvaneAIAccess::canReply),
                          field("planUrl", &OrvaneAIAccess::planUrl)};
    }
    ORVANE_RECORD_EQUALITY(OrvaneAIAccess)
};

// The state of the AI correspondent's reply to one message the viewer sent it.
struct OrvaneAIReply
{
    QString state; // "upgrade_required", "queued", "running", "failed", or any other text
    std::optional<QString> replyId;
    std::optional<QString> errorCode;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("state", &OrvaneAIReply::state),
                          field("replyId", &OrvaneAIReply::replyId),
                          field("errorCode", &OrvaneAIReply::errorCode)};
    }
    ORVANE_RECORD_EQUALITY(OrvaneAIReply)
};

// One inbox row: a thread and, beside its keys in the same object, the row's own keys.
// Identified by `thread.id`.
struct InboxThread
{
    MessageThread thread;
    std::optional<qint64> unreadCount;
    std::optional<bool> isOrvaneAi;
    std::optional<OrvaneAIAccess> aiAccess;

    const QString &identity() const { return thread.id; }

    // The thread with the AI correspondent: flagged so, or with the AI's own user id.
    bool isOrvaneIntelligence() const;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{coding::inlined(&InboxThread::thread),
                          field("unreadCount", &InboxThread::unreadCount),
                          field("isOrvaneAi", &InboxThread::isOrvaneAi),
                          field("aiAccess", &InboxThread::aiAccess)};
    }
    ORVANE_RECORD_EQUALITY(InboxThread)
};

// One transcript item: a message and, beside its keys, its AI reply state. Identified by
// `message.id`; only ever read.
struct DMMessage
{
    ChatMessage message;
    std::optional<OrvaneAIReply> aiReply;

    const QString &identity() const { return message.id; }

    static constexpr bool decodeOnly = true;
    static constexpr auto jsonFields()
    {
        return std::tuple{coding::inlined(&DMMessage::message), coding::field("aiReply", &DMMessage::aiReply)};
    }
    ORVANE_RECORD_EQUALITY(DMMessage)
};
