/*
 * Builds the direct-message endpoints from a path and a method, and a body where one is sent. Each
 * call pairs an endpoint from Endpoints with a reader of the answer: itemsOf for the inbox list,
 * answerOf for a decoded body, replyOf for the AI retry and sendIgnoringAnswer for the read
 * receipt. Every call that names an id goes through withPathId, which is handed that reader and a
 * lambda that builds the endpoint.
 */
#include "features/messages/MessagesAPI.h"

#include "network/OrvaneAPI.h"

namespace {

// Shared by conversation, sendMessage, retryAI and markRead, so every thread route puts its id
// into the path the same way.
QString threadPath(const QString &threadId)
{
    return QStringLiteral("threads/") + Endpoint::segment(threadId);
}

// Reads the whole retry response and hands on only its aiReply, which stays absent when the answer
// had none.
QCoro::Task<std::optional<OrvaneAIReply>> replyOf(Endpoint endpoint)
{
    DMAIRetryResponse answer = co_await APIClient::shared().send<DMAIRetryResponse>(endpoint);
    std::optional<OrvaneAIReply> reply = std::move(answer.aiReply);
    co_return reply;
}

} // namespace

namespace MessagesAPI {

using namespace OrvaneAPI;

Endpoint Endpoints::threads()
{
    return makeEndpoint(QStringLiteral("threads"), getMethod);
}

Endpoint Endpoints::conversation(const QString &threadId)
{
    return makeEndpoint(threadPath(threadId) + QStringLiteral("/messages"), getMethod);
}

Endpoint Endpoints::sendMessage(const QString &threadId, const QString &body)
{
    // The same path as the transcript, told apart from it by POST instead of GET.
    return makeEndpointWithBody(threadPath(threadId) + QStringLiteral("/messages"), postMethod, MessageBody{body});
}

Endpoint Endpoints::retryAI(const QString &threadId, const QString &messageId)
{
    // The message id gets its own segment, so the route reads threads, thread, messages, message,
    // ai-retry.
    return makeEndpoint(threadPath(threadId) + QStringLiteral("/messages/") + Endpoint::segment(messageId) +
                            QStringLiteral("/ai-retry"),
                        postMethod);
}

Endpoint Endpoints::profile(const QString &userId)
{
    return makeEndpoint(QStringLiteral("users/") + Endpoint::segment(userId), getMethod);
}

Endpoint Endpoints::markRead(const QString &threadId, const QString &throughMessageId)
{
    // The id of the last message read travels in the body, not in the path.
    return makeEndpointWithBody(threadPath(threadId) + QStringLiteral("/read"), postMethod, ReadBody{throughMessageId});
}

QCoro::Task<std::vector<InboxThread>> threads()
{
    return itemsOf<InboxThread>(Endpoints::threads());
}

QCoro::Task<Conversation> conversation(QString threadId)
{
    return withPathId(&answerOf<Conversation>, [&] { return Endpoints::conversation(threadId); });
}

QCoro::Task<DMMessage> sendMessage(QString threadId, QString body)
{
    return withPathId(&answerOf<DMMessage>, [&] { return Endpoints::sendMessage(threadId, body); });
}

QCoro::Task<std::optional<OrvaneAIReply>> retryAI(QString threadId, QString messageId)
{
    return withPathId(&replyOf, [&] { return Endpoints::retryAI(threadId, messageId); });
}

QCoro::Task<DMProfile> profile(QString userId)
{
    return withPathId(&answerOf<DMProfile>, [&] { return Endpoints::profile(userId); });
}

QCoro::Task<void> markRead(QString threadId, QString throughMessageId)
{
    return withPathId(&sendIgnoringAnswer, [&] { return Endpoints::markRead(threadId, throughMessageId); });
}

} // namespace MessagesAPI
