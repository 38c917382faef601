#pragma once

#include "model/CommunityRecords.h"

#include <QString>

#include <optional>
#include <vector>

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

    friend bool operator==(const ChatMessage &, const ChatMessage &);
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

        friend bool operator==(const Request &, const Request &);
    };

    QString id;
    QString relationshipState; // "active", "pending" or "rejected"
    std::optional<QString> updatedAt;
    std::optional<CommunityPerson> otherUser;
    std::optional<ChatMessage> lastMessage;
    std::optional<Request> request;

    friend bool operator==(const MessageThread &, const MessageThread &);
};

// The viewer's access to AI replies in one thread.
struct OrvaneAIAccess
{
    std::optional<QString> plan;
    std::optional<bool> canReply; // false when the AI will not answer the viewer here
    std::optional<QString> planUrl;

    friend bool operator==(const OrvaneAIAccess &, const OrvaneAIAccess &);
};

// The state of the AI correspondent's reply to one message the viewer sent it.
struct OrvaneAIReply
{
    QString state; // "upgrade_required", "queued", "running", "failed", or any other text
    std::optional<QString> replyId;
    std::optional<QString> errorCode;

    friend bool operator==(const OrvaneAIReply &, const OrvaneAIReply &);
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

    friend bool operator==(const InboxThread &, const InboxThread &);
};

// One transcript item: a message and, beside its keys, its AI reply state. Identified by
// `message.id`; only ever read.
struct DMMessage
{
    ChatMessage message;
    std::optional<OrvaneAIReply> aiReply;

    const QString &identity() const { return message.id; }

    friend bool operator==(const DMMessage &, const DMMessage &);
};

// A person's programme and year as the direct-message views show them ("药学 · 大三"): each
// part only when present and not empty; the empty text when neither is.
QString programmeLine(const std::optional<QString> &program, const std::optional<QString> &yearLabel);

// A person's profile as the service answers for one user id. Identified by `id`.
struct DMProfile
{
    QString id;
    QString name;
    QString initials;
    std::optional<QString> program;
    std::optional<QString> yearLabel;
    std::optional<QString> avatarUrl;
    std::optional<QString> bio;
    std::optional<bool> following; // the viewer follows this person
    std::optional<bool> blocked;
    std::optional<qint64> followersCount;
    std::optional<qint64> followingCount;

    // "药学 · 大三", leaving out an absent or empty part; empty without either.
    QString programmeLine() const;

    friend bool operator==(const DMProfile &, const DMProfile &);
};

// The answer for one thread's transcript: the thread's inbox row when the service sends it, and
// the messages in the service's order. Only ever read.
struct DMConversation
{
    std::optional<InboxThread> thread;
    std::vector<DMMessage> items;

    friend bool operator==(const DMConversation &, const DMConversation &);
};

// The answer of an AI reply retry; an empty object carries no reply state. Only ever read.
struct DMAIRetryResponse
{
    std::optional<OrvaneAIReply> aiReply;
};
