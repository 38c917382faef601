#pragma once

#include "model/MessageRecords.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// One row of a transcript: a day's capsule, a message, or the AI reply state under one of the
// viewer's own messages. Rows are identified by `key`; a row whose data is unchanged is left alone.
struct DMTranscriptItem
{
    enum class Kind { Day, Bubble, Status };
    Kind kind = Kind::Day;
    QString key;
    QString label;       // a day's title
    ChatMessage message; // a bubble's message, or the message a reply state belongs to
    bool mine = false;
    bool markdown = false;
    std::optional<OrvaneAIReply> reply;
    bool canReply = false;
    bool busy = false;

    bool operator==(const DMTranscriptItem &) const = default;
};

// What the transcript needs to know of its conversation besides the messages.
struct DMTranscriptContext
{
    std::optional<QString> viewerId;
    // The AI correspondent's thread: its messages in inline markup, the viewer's with their reply state.
    bool orvaneIntelligence = false;
    bool canReply = false;
    const std::map<QString, OrvaneAIReply> *replies = nullptr;
    std::optional<QString> retryingMessageId;
};

// The rows of `messages` in order: each day's capsule before its messages, and in the AI thread
// the reply state after each of the viewer's own messages that has one to show (a message
// without one, or with a state that shows nothing, has no such row).
std::vector<DMTranscriptItem> dmTranscriptItems(const std::vector<ChatMessage> &messages,
                                                const DMTranscriptContext &context,
                                                const QDateTime &now = QDateTime::currentDateTimeUtc());
