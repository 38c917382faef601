#pragma once

#include "Router.h"
#include "StudyState.h"

namespace studyservice {

// Direct messages: the inbox, transcripts, sending (with the replies of the AI correspondent
// "Orvane Intelligence"), read receipts and message requests.
class MessageRoutes
{
public:
    explicit MessageRoutes(StudyState &state);

    void registerRoutes(Router &router);

    // The id of the AI correspondent's account.
    static constexpr const char *kAiUserId = "orvane-intelligence";

private:
    Reply threads(RouteCall &call);
    Reply conversation(RouteCall &call);
    Reply send(RouteCall &call);
    Reply retryAiReply(RouteCall &call);
    Reply markRead(RouteCall &call);
    Reply createRequest(RouteCall &call);
    Reply answerRequest(RouteCall &call, bool accept);

    // Callers hold the mutex for all of these.
    // Turns AI replies whose pause is over into messages (or failures).
    void settleAiReplies();
    // Every account has its thread with the AI correspondent.
    void ensureAiThread(const std::string &userId);
    Json *threadById(const std::string &id);
    // The caller's thread, or 404.
    Json &memberThread(const std::string &threadId, const std::string &userId);
    std::string otherMember(const Json &thread, const std::string &userId) const;
    bool isAiThread(const Json &thread) const;
    Json inboxJson(const Json &thread, const std::string &viewerId) const;
    Json messageJson(const Json &message) const;
    Json aiReplyJson(const Json &message) const;
    Json &appendMessage(const std::string &threadId, const std::string &senderId, const std::string &body);
    // Queues the AI correspondent's answer to `message`.
    void scheduleAiReply(Json &message, bool allowFailure);

    StudyState &m_state;
};

} // namespace studyservice
