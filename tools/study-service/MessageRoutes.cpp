/*
 * Serves the direct-message routes over the shared thread list and the per-thread message lists in
 * the state, and every handler takes the state mutex before touching them. Threads keep their
 * membership and creation time in underscore fields, and a message sent to the AI account carries
 * an _ai_reply record with a due time. No background work moves those replies on. Each handler
 * that reads or sends first calls settleAiReplies, which turns every overdue reply into an answer
 * message or a failure. Message requests open a pending thread that accepting, rejecting or the
 * recipient's reply moves on.
 */
#include "MessageRoutes.h"

#include "RouteSupport.h"

#include <algorithm>

namespace studyservice {

namespace {

// Checked in send and createRequest against utf8Characters(text).size(), a character count rather
// than the byte length of the text.
constexpr std::size_t kMaxMessageCharacters = 4000;
// The AI correspondent takes a moment: first queued, then writing, then the answer is there.
constexpr long long kAiQueuedMilliseconds = 600;
// The reply is due this long after sending. aiReplyJson reports it as queued for the first
// kAiQueuedMilliseconds and as running for the remaining 900.
constexpr long long kAiReplyMilliseconds = 1500;

// Turns a milliseconds-since-epoch value, as stored in _due_ms, back into the timestamp text used
// for created_at and read_at.
std::string isoFromMilliseconds(long long milliseconds)
{
    return isoTimestamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(milliseconds)));
}

} // namespace

MessageRoutes::MessageRoutes(StudyState &state)
    : m_state(state)
{}

void MessageRoutes::registerRoutes(Router &router)
{
    router.add("GET", "threads", Access::SignedIn, [this](RouteCall &call) { return threads(call); });
    router.add("GET", "threads/{id}/messages", Access::SignedIn,
               [this](RouteCall &call) { return conversation(call); });
    router.add("POST", "threads/{id}/messages", Access::SignedIn, [this](RouteCall &call) { return send(call); });
    router.add("POST", "threads/{id}/messages/{messageId}/ai-retry", Access::SignedIn,
               [this](RouteCall &call) { return retryAiReply(call); });
    router.add("POST", "threads/{id}/read", Access::SignedIn, [this](RouteCall &call) { return markRead(call); });
    router.add("POST", "message-requests", Access::SignedIn, [this](RouteCall &call) { return createRequest(call); });
    router.add("POST", "message-requests/{id}/accept", Access::SignedIn,
               [this](RouteCall &call) { return answerRequest(call, true); });
    router.add("POST", "message-requests/{id}/reject", Access::SignedIn,
               [this](RouteCall &call) { return answerRequest(call, false); });
}

// Threads ---------------------------------------------------------------------------------------------

Json *MessageRoutes::threadById(const std::string &id)
{
    // Linear search over every thread; returns null when no thread has that id.
    for (Json &thread : m_state.dmThreads)
        if (thread.at("id") == id)
            return &thread;
    return nullptr;
}

Json &MessageRoutes::memberThread(const std::string &threadId, const std::string &userId)
{
    // A missing thread and a thread the caller is not in both give the same 404, so a non-member
    // cannot tell whether the id exists.
    Json *thread = threadById(threadId);
    if (!thread)
        throw ServiceError(404, "thread_not_found");
    const Json &members = thread->at("_members");
    if (std::find(members.begin(), members.end(), Json(userId)) == members.end())
        throw ServiceError(404, "thread_not_found");
    return *thread;
}

std::string MessageRoutes::otherMember(const Json &thread, const std::string &userId) const
{
    // Returns the first member that is not userId; if every member is userId, the user's own id
    // comes back.
    for (const Json &member : thread.at("_members"))
        if (member != userId)
            return member.get<std::string>();
    return userId;
}

bool MessageRoutes::isAiThread(const Json &thread) const
{
    const Json &members = thread.at("_members");
    // A thread counts as the AI thread whenever the AI account is among its members, whatever its
    // other fields say.
    return std::find(members.begin(), members.end(), Json(kAiUserId)) != members.end();
}

void MessageRoutes::ensureAiThread(const std::string &userId)
{
    // Returns early if an AI thread already has this user as its other member, so one call adds at
    // most one thread.
    for (const Json &thread : m_state.dmThreads)
        if (isAiThread(thread) && otherMember(thread, kAiUserId) == userId)
            return;
    const std::string id = "t_ai_" + randomHex(4);
    m_state.dmThreads.push_back(Json{{"id", id},
                                     {"relationship_state", "active"},
                                     {"request", nullptr},
                                     {"_members", Json::array({userId, kAiUserId})},
                                     {"_created", nowText()}});
    // Seeds an empty message list so that dmMessages.at(id) in inboxJson and conversation finds an
    // entry for the new thread.
    m_state.dmMessages[id] = Json::array();
}

Json MessageRoutes::aiReplyJson(const Json &message) const
{
    const Json &reply = message.at("_ai_reply");
    Json out{{"state", reply.at("state")}};
    // Only the two pending states are recomputed; completed and failed come back as stored.
    // Example: a message sent at 10000 ms has _due_ms 11500, and the boundary is 11500 - 900 =
    // 10600. It shows queued before 10600 and running from then until settleAiReplies finishes it.
    if (reply.at("state") == "queued" || reply.at("state") == "running") {
        // Between fetches the state moves on by the clock alone.
        out["state"] =
            nowMilliseconds() < reply.at("_due_ms").get<long long>() - (kAiReplyMilliseconds - kAiQueuedMilliseconds)
                ? "queued"
                : "running";
    }
    // value() puts null here while the reply has no reply_id or error_code yet.
    out["reply_id"] = reply.value("reply_id", Json(nullptr));
    out["error_code"] = reply.value("error_code", Json(nullptr));
    return out;
}

Json MessageRoutes::messageJson(const Json &message) const
{
    Json out = publicJson(message);
    if (message.contains("_ai_reply"))
        out["ai_reply"] = aiReplyJson(message);
    return out;
}

Json MessageRoutes::inboxJson(const Json &thread, const std::string &viewerId) const
{
    const std::string id = thread.at("id").get<std::string>();
    const std::string other = otherMember(thread, viewerId);
    const Json &messages = m_state.dmMessages.at(id);
    // Counts only the other member's messages that have no read_at; the viewer's own messages
    // never count as unread.
    long long unread = 0;
    for (const Json &message : messages)
        if (message.at("sender_id") != viewerId && message.at("read_at").is_null())
            ++unread;
    // updated_at falls back to the thread's _created time while the thread has no messages;
    // threads sorts the inbox by this field.
    Json out{{"id", id},
             {"relationship_state", thread.at("relationship_state")},
             {"updated_at", messages.empty() ? thread.value("_created", nowText())
                                             : messages.back().at("created_at").get<std::string>()},
             {"other_user", m_state.personCard(other, viewerId)},
             {"last_message", messages.empty() ? Json(nullptr) : publicJson(messages.back())},
             {"request", thread.at("request")},
             {"unread_count", unread},
             {"is_orvane_ai", isAiThread(thread)}};
    if (isAiThread(thread)) {
        auto billing = m_state.billing.find(viewerId);
        // Without a billing record the plan shows as plus, and can_reply is true for every viewer.
        out["ai_access"] = Json{{"plan", billing == m_state.billing.end() ? Json("plus") : billing->second.at("plan")},
                                {"can_reply", true},
                                {"plan_url", nullptr}};
    }
    return out;
}

Reply MessageRoutes::threads(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    // Creating the AI thread here makes it appear in each user's inbox the first time they list
    // threads.
    ensureAiThread(call.userId);
    settleAiReplies();
    Json items = Json::array();
    for (const Json &thread : m_state.dmThreads) {
        const Json &members = thread.at("_members");
        if (std::find(members.begin(), members.end(), Json(call.userId)) != members.end())
            items.push_back(inboxJson(thread, call.userId));
    }
    // Newest first, by comparing the timestamp text as strings; stable_sort keeps threads with
    // equal times in dmThreads order.
    std::stable_sort(items.begin(), items.end(), [](const Json &a, const Json &b) {
        return a.at("updated_at").get<std::string>() > b.at("updated_at").get<std::string>();
    });
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Reply MessageRoutes::conversation(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    // Settling before the lookup means a transcript fetched after the pause already holds the AI
    // answer.
    settleAiReplies();
    const Json &thread = memberThread(call.params.at(0), call.userId);
    Json items = Json::array();
    for (const Json &message : m_state.dmMessages.at(call.params.at(0)))
        items.push_back(messageJson(message));
    return Reply::json(Json{{"thread", inboxJson(thread, call.userId)}, {"items", std::move(items)}});
}

// Sending -------------------------------------------------------------------------------------------

Json &MessageRoutes::appendMessage(const std::string &threadId, const std::string &senderId, const std::string &body)
{
    // operator[] creates the list if the thread has none yet. The returned reference points at the
    // new last element, and the next push to this list can invalidate it.
    Json &list = m_state.dmMessages[threadId];
    list.push_back(Json{{"id", "m_" + randomHex(6)},
                        {"thread_id", threadId},
                        {"sender_id", senderId},
                        {"body", body},
                        {"status", "sent"},
                        {"created_at", nowText()},
                        {"read_at", nullptr}});
    return list.back();
}

void MessageRoutes::scheduleAiReply(Json &message, bool allowFailure)
{
    const std::string question = message.at("body").get<std::string>();
    // A message that asks for it fails, for the client's failure path; a retry then succeeds.
    const bool fail = allowFailure &&
                      (question.find("#error") != std::string::npos || question.find("触发错误") != std::string::npos);
    const bool noCredits = allowFailure && question.find("#credits") != std::string::npos;
    // Replaces any earlier _ai_reply on the message. _due_ms and _fail_with hold the timing and
    // the outcome until settleAiReplies reaches them.
    message["_ai_reply"] = Json{{"state", "queued"},
                                {"reply_id", nullptr},
                                {"error_code", nullptr},
                                {"_due_ms", nowMilliseconds() + kAiReplyMilliseconds},
                                {"_fail_with", fail        ? Json("response_interrupted")
                                               : noCredits ? Json("credits_exhausted")
                                                           : Json(nullptr)}};
}

void MessageRoutes::settleAiReplies()
{
    const long long now = nowMilliseconds();
    // Scans only AI threads, and within them only replies still stored as queued whose due time
    // has passed. The running state that aiReplyJson shows is never written here.
    for (const Json &thread : m_state.dmThreads) {
        if (!isAiThread(thread))
            continue;
        const std::string threadId = thread.at("id").get<std::string>();
        Json &messages = m_state.dmMessages[threadId];
        // Answers are collected here and appended after the loop, because pushing into messages
        // while the range-for walks it could invalidate the iterator and the reply reference.
        std::vector<Json> answers;
        for (Json &message : messages) {
            if (!message.contains("_ai_reply"))
                continue;
            Json &reply = message["_ai_reply"];
            if (reply.at("state") != "queued" || now < reply.at("_due_ms").get<long long>())
                continue;
            const std::string due = isoFromMilliseconds(reply.at("_due_ms").get<long long>());
            // The question is marked read at its due time, whether the reply then succeeds or
            // fails.
            message["read_at"] = due;
            // A failed reply produces no answer message; only the error code is stored for the
            // client.
            if (!reply.at("_fail_with").is_null()) {
                reply["state"] = "failed";
                reply["error_code"] = reply.at("_fail_with");
                continue;
            }
            // Answer from the lessons when the question names one of their knowledge points.
            const std::string question = message.at("body").get<std::string>();
            std::string answer;
            for (const auto &[lessonId, lesson] : m_state.lessons) {
                for (const Json &kp : lesson.at("knowledge_points")) {
                    // The first three characters of a title ("半衰期", "分离度") are enough to recognise it.
                    const auto characters = utf8Characters(kp.at("title").get<std::string>());
                    std::string head;
                    // Takes up to three UTF-8 characters, so a title of two characters uses both.
                    for (std::size_t i = 0; i < characters.size() && i < 3; ++i)
                        head += characters[i];
                    // Every knowledge point of every lesson is visited, but only the first whose
                    // head occurs in the question sets the answer. Titles with no characters are
                    // skipped.
                    if (!answer.empty() || head.empty() || question.find(head) == std::string::npos)
                        continue;
                    answer =
                        "「" + kp.at("title").get<std::string>() + "」：" + kp.at("explanation").get<std::string>() +
                        "这部分在《" + lesson.at("title").get<std::string>() + "》第 " +
                        kp.at("source_pages").get<std::string>() + " 页，可以回到课时再看一遍，再做两道练习题巩固。";
                }
            }
            // Fallback when no title matched; it quotes the question as cut by clippedText to 20.
            if (answer.empty())
                answer =
                    "收到！关于「" + clippedText(question, 20) +
                    "」，建议先回到相关课时复习知识点讲解，再用一两道练习题检验自己。需要的话，我可以帮你出几道题。";
            // created_at is the due time, not now, so an answer settled late still carries the
            // time the pause ended.
            Json answerMessage{
                {"id", "m_" + randomHex(6)}, {"thread_id", threadId}, {"sender_id", kAiUserId}, {"body", answer},
                {"status", "sent"},          {"created_at", due},     {"read_at", nullptr}};
            reply["state"] = "completed";
            reply["reply_id"] = answerMessage.at("id");
            answers.push_back(std::move(answerMessage));
        }
        for (Json &answer : answers)
            messages.push_back(std::move(answer));
    }
}

Reply MessageRoutes::send(RouteCall &call)
{
    // The body is checked before the mutex is taken, and a body of only whitespace is refused like
    // an empty one.
    const Json body = call.jsonBody();
    const std::string text = requiredText(body, "body");
    if (trimmed(text).empty())
        throw ServiceError(422, "message_body_required");
    if (utf8Characters(text).size() > kMaxMessageCharacters)
        throw ServiceError(422, "message_too_long");

    std::lock_guard lock(m_state.mutex);
    settleAiReplies();
    Json &thread = memberThread(call.params.at(0), call.userId);
    const std::string threadId = thread.at("id").get<std::string>();
    const std::string state = thread.at("relationship_state").get<std::string>();
    // In a pending thread, the recipient's first message accepts the request. The sender is
    // refused once they have any message there, and createRequest already stored one.
    if (state == "pending") {
        const Json &request = thread.at("request");
        if (request.is_object() && request.at("recipient_id") == call.userId) {
            // Answering a request accepts it.
            thread["relationship_state"] = "active";
            thread["request"]["state"] = "accepted";
        } else {
            for (const Json &message : m_state.dmMessages[threadId])
                if (message.at("sender_id") == call.userId)
                    throw ServiceError(409, "only_one_message_allowed_until_request_is_accepted");
        }
    } else if (state != "active") {
        throw ServiceError(409, "thread_is_not_active");
    }

    Json &message = appendMessage(threadId, call.userId, text);
    // AI threads get a scheduled reply and no notification. Other threads notify the other member,
    // with a fallback name when the sender's user record is missing.
    if (isAiThread(thread)) {
        scheduleAiReply(message, true);
    } else {
        const User *me = m_state.userById(call.userId);
        addNotification(m_state, otherMember(thread, call.userId), "direct_message",
                        (me ? me->name : std::string("同学")) + " 给你发来私信", clippedText(text, 60),
                        "/messages/" + threadId, "thread", threadId);
    }
    // For AI threads the returned message already carries ai_reply in the queued state.
    return Reply::json(messageJson(message));
}

Reply MessageRoutes::retryAiReply(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    settleAiReplies();
    const Json &thread = memberThread(call.params.at(0), call.userId);
    if (!isAiThread(thread))
        throw ServiceError(409, "ai_reply_not_available");
    for (Json &message : m_state.dmMessages[call.params.at(0)]) {
        // Only the caller's own message with the given id matches; any other id falls through to
        // the 404 below.
        if (message.at("id") != call.params.at(1) || message.at("sender_id") != call.userId)
            continue;
        // Only a failed reply, or a message that never had one, starts again.
        if (!message.contains("_ai_reply") || message.at("_ai_reply").at("state") == "failed")
            scheduleAiReply(message, false);
        // A reply that is queued, running or completed comes back unchanged, so repeated retries
        // do not restart its timer.
        return Reply::json(Json{{"ai_reply", aiReplyJson(message)}});
    }
    throw ServiceError(404, "message_not_found");
}

Reply MessageRoutes::markRead(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string through = requiredText(body, "through_message_id");
    std::lock_guard lock(m_state.mutex);
    settleAiReplies();
    memberThread(call.params.at(0), call.userId);
    Json &messages = m_state.dmMessages[call.params.at(0)];
    auto last = std::find_if(messages.begin(), messages.end(),
                             [&](const Json &message) { return message.at("id") == through; });
    if (last == messages.end())
        throw ServiceError(404, "message_not_found");
    const std::string stamp = nowText();
    // Marks every message from others up to and including through_message_id with one shared
    // stamp; messages after it stay unread.
    for (auto it = messages.begin(); it != last + 1; ++it)
        if (it->at("sender_id") != call.userId && it->at("read_at").is_null())
            (*it)["read_at"] = stamp;
    // The matching message notifications are read as well.
    for (Notification &n : m_state.notifications[call.userId]) {
        // Matched by entityId equal to the thread id, the same value that send and createRequest
        // pass to addNotification.
        if (n.kind == "direct_message" && n.entityId == call.params.at(0) && !n.read) {
            n.read = true;
            n.readAt = isoTimestamp(std::chrono::system_clock::now(), true);
        }
    }
    return Reply::noContent();
}

// Message requests ----------------------------------------------------------------------------------

Reply MessageRoutes::createRequest(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string recipient = requiredText(body, "recipient_id");
    const std::string text = requiredText(body, "body");
    if (trimmed(text).empty())
        throw ServiceError(422, "message_body_required");
    if (utf8Characters(text).size() > kMaxMessageCharacters)
        throw ServiceError(422, "message_too_long");

    std::lock_guard lock(m_state.mutex);
    if (recipient == call.userId)
        throw ServiceError(422, "cannot_message_self");
    if (!m_state.userById(recipient))
        throw ServiceError(404, "user_not_found");
    // Makes sure the sender's AI thread exists, as the inbox listing does.
    ensureAiThread(call.userId);
    // A rejected request does not stand in the way of a new one.
    for (const Json &thread : m_state.dmThreads) {
        const Json &members = thread.at("_members");
        // Any shared thread that is still pending or active blocks a new request with 409.
        if (std::find(members.begin(), members.end(), Json(call.userId)) != members.end() &&
            std::find(members.begin(), members.end(), Json(recipient)) != members.end() &&
            thread.at("relationship_state") != "rejected")
            throw ServiceError(409, "message_relationship_already_exists");
    }
    const std::string threadId = "t_" + randomHex(6);
    m_state.dmThreads.push_back(Json{{"id", threadId},
                                     {"relationship_state", "pending"},
                                     {"request", Json{{"id", "mr_" + randomHex(6)},
                                                      {"sender_id", call.userId},
                                                      {"recipient_id", recipient},
                                                      {"state", "pending"}}},
                                     {"_members", Json::array({call.userId, recipient})},
                                     {"_created", nowText()}});
    // The request's text becomes the thread's first message, and that message is what later limits
    // the sender in send.
    appendMessage(threadId, call.userId, text);
    const User *me = m_state.userById(call.userId);
    addNotification(m_state, recipient, "direct_message", (me ? me->name : std::string("同学")) + " 想和你聊聊",
                    clippedText(text, 60), "/messages/" + threadId, "thread", threadId);
    // Returned from the sender's view, so other_user is the recipient.
    return Reply::json(inboxJson(m_state.dmThreads.back(), call.userId));
}

Reply MessageRoutes::answerRequest(RouteCall &call, bool accept)
{
    std::lock_guard lock(m_state.mutex);
    for (Json &thread : m_state.dmThreads) {
        const Json &request = thread.at("request");
        // Threads without a request object, such as AI threads, are skipped.
        if (!request.is_object() || request.at("id") != call.params.at(0))
            continue;
        const Json &members = thread.at("_members");
        // A caller outside the thread breaks out to the same 404 as an unknown request id.
        if (std::find(members.begin(), members.end(), Json(call.userId)) == members.end())
            break;
        // Only the recipient may answer; the sender gets 403, and a request already accepted or
        // rejected gets 409.
        if (request.at("recipient_id") != call.userId)
            throw ServiceError(403, "not_request_recipient");
        if (request.at("state") != "pending")
            throw ServiceError(409, "message_request_not_pending");
        thread["relationship_state"] = accept ? "active" : "rejected";
        thread["request"]["state"] = accept ? "accepted" : "rejected";
        return Reply::json(inboxJson(thread, call.userId));
    }
    throw ServiceError(404, "message_request_not_found");
}

} // namespace studyservice
