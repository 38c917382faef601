/*
 * Gives the direct-message records their only logic, the AI-thread test and the programme line,
 * and binds every message record to its JSON keys. Each type has a RecordFields specialization
 * followed by an explicit instantiation. DMMessage, DMProfile, DMConversation and
 * DMAIRetryResponse get RecordDecoder; the rest get RecordCoder. Inbox rows and transcript items
 * use inlined entries, so a thread's or message's keys sit in the same JSON object as the row's
 * own.
 */
#include "model/MessageRecords.h"

#include "model/CodingInstantiation.h"
#include "model/ListEnvelope.h"
#include "model/RecordCoding.h"

#include <QStringList>

// For example, a row with isOrvaneAi absent whose otherUser has id "orvane-intelligence" counts.
// The same row with no otherUser does not, because the null check short-circuits before the id is
// read.
bool InboxThread::isOrvaneIntelligence() const
{
    // value_or(false) treats an absent flag like false, so both cases fall through to the user-id
    // check.
    if (isOrvaneAi.value_or(false))
        return true;
    // A row flagged false still counts when the other person is the AI itself.
    return thread.otherUser && thread.otherUser->id == QLatin1String("orvane-intelligence");
}

// For example, program absent and yearLabel "Year 2" gives "Year 2" with no separator. Both empty
// gives the empty text, since join over an empty list returns "".
QString programmeLine(const std::optional<QString> &program, const std::optional<QString> &yearLabel)
{
    QStringList parts;
    // The braced list holds copies of both optionals in fixed order, so the programme always comes
    // before the year. Filtering before join keeps the separator only between kept parts.
    for (const auto &part : {program, yearLabel}) {
        if (part && !part->isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(" · "));
}

QString DMProfile::programmeLine() const
{
    // The leading :: is required. Inside this member an unqualified programmeLine names the member
    // itself, which takes no arguments, so the free function would not be found.
    return ::programmeLine(program, yearLabel);
}

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

template<> struct RecordFields<ChatMessage>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &ChatMessage::id),
                          field("threadId", &ChatMessage::threadId),
                          field("senderId", &ChatMessage::senderId),
                          field("body", &ChatMessage::body),
                          field("status", &ChatMessage::status),
                          field("createdAt", &ChatMessage::createdAt),
                          field("readAt", &ChatMessage::readAt)};
    }
};
template struct RecordCoder<ChatMessage>;

template<> struct RecordFields<MessageThread::Request>
{
    using Request = MessageThread::Request;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Request::id), field("senderId", &Request::senderId),
                          field("recipientId", &Request::recipientId), field("state", &Request::state)};
    }
};
template struct RecordCoder<MessageThread::Request>;

template<> struct RecordFields<MessageThread>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &MessageThread::id),
                          field("relationshipState", &MessageThread::relationshipState),
                          field("updatedAt", &MessageThread::updatedAt),
                          field("otherUser", &MessageThread::otherUser),
                          field("lastMessage", &MessageThread::lastMessage),
                          field("request", &MessageThread::request)};
    }
};
template struct RecordCoder<MessageThread>;

template<> struct RecordFields<OrvaneAIAccess>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("plan", &OrvaneAIAccess::plan), field("canReply", &OrvaneAIAccess::canReply),
                          field("planUrl", &OrvaneAIAccess::planUrl)};
    }
};
template struct RecordCoder<OrvaneAIAccess>;

template<> struct RecordFields<OrvaneAIReply>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("state", &OrvaneAIReply::state), field("replyId", &OrvaneAIReply::replyId),
                          field("errorCode", &OrvaneAIReply::errorCode)};
    }
};
template struct RecordCoder<OrvaneAIReply>;

template<> struct RecordFields<InboxThread>
{
    static constexpr auto jsonFields()
    {
        // inlined reads MessageThread's six keys from the row object itself rather than from a
        // nested "thread" key. A row therefore carries "id" and "relationshipState" beside
        // "unreadCount", "isOrvaneAi" and "aiAccess".
        return std::tuple{inlined(&InboxThread::thread), field("unreadCount", &InboxThread::unreadCount),
                          field("isOrvaneAi", &InboxThread::isOrvaneAi), field("aiAccess", &InboxThread::aiAccess)};
    }
};
template struct RecordCoder<InboxThread>;

template<> struct RecordFields<DMMessage>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{inlined(&DMMessage::message), field("aiReply", &DMMessage::aiReply)};
    }
};
template struct RecordDecoder<DMMessage>;

template<> struct RecordFields<DMProfile>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &DMProfile::id),
                          field("name", &DMProfile::name),
                          field("initials", &DMProfile::initials),
                          field("program", &DMProfile::program),
                          field("yearLabel", &DMProfile::yearLabel),
                          field("avatarUrl", &DMProfile::avatarUrl),
                          field("bio", &DMProfile::bio),
                          field("following", &DMProfile::following),
                          field("blocked", &DMProfile::blocked),
                          field("followersCount", &DMProfile::followersCount),
                          field("followingCount", &DMProfile::followingCount)};
    }
};
template struct RecordDecoder<DMProfile>;

template<> struct RecordFields<DMConversation>
{
    static constexpr auto jsonFields()
    {
        // "thread" holds a whole InboxThread, whose own thread is inlined. That nested object
        // therefore carries the thread keys and the row keys together.
        return std::tuple{field("thread", &DMConversation::thread), field("items", &DMConversation::items)};
    }
};
template struct RecordDecoder<DMConversation>;

template<> struct RecordFields<DMAIRetryResponse>
{
    static constexpr auto jsonFields() { return std::tuple{field("aiReply", &DMAIRetryResponse::aiReply)}; }
};
template struct RecordDecoder<DMAIRetryResponse>;

} // namespace coding

// Every type here except DMAIRetryResponse, the one declaring no operator==, gets equality.
// ChatMessage, MessageThread and OrvaneAIReply are not decodable alone and reach the decoder only
// inside the answers listed below.
ORVANE_RECORD_EQUALITY(ChatMessage)
ORVANE_RECORD_EQUALITY(MessageThread::Request)
ORVANE_RECORD_EQUALITY(MessageThread)
ORVANE_RECORD_EQUALITY(OrvaneAIAccess)
ORVANE_RECORD_EQUALITY(OrvaneAIReply)
ORVANE_RECORD_EQUALITY(InboxThread)
ORVANE_RECORD_EQUALITY(DMMessage)
ORVANE_RECORD_EQUALITY(DMProfile)
ORVANE_RECORD_EQUALITY(DMConversation)

// What the service sends on its own.
ORVANE_DECODABLE(ListEnvelope<InboxThread>)
ORVANE_DECODABLE(DMConversation)
ORVANE_DECODABLE(DMMessage)
ORVANE_DECODABLE(DMAIRetryResponse)
ORVANE_DECODABLE(DMProfile)
