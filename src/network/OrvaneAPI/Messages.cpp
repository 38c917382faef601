/*
 * Sends the message-request calls, each a POST whose answer is ignored. Creating one puts the
 * recipient and text in a JSON body, while accepting or rejecting names the request by id in the
 * path and sends no body.
 */
#include "network/OrvaneAPI/Messages.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::createMessageRequest(const QString &recipientId, const QString &body)
{
    return makeEndpointWithBody(QStringLiteral("message-requests"), postMethod, MessageRequestBody{recipientId, body});
}

Endpoint Endpoints::acceptMessageRequest(const QString &id)
{
    return makeEndpoint(QStringLiteral("message-requests/") + Endpoint::segment(id) + QStringLiteral("/accept"),
                        postMethod);
}

Endpoint Endpoints::rejectMessageRequest(const QString &id)
{
    return makeEndpoint(QStringLiteral("message-requests/") + Endpoint::segment(id) + QStringLiteral("/reject"),
                        postMethod);
}

QCoro::Task<void> createMessageRequest(QString recipientId, QString body)
{
    // The recipient travels in the body, not the path, so this call is not wrapped in withPathId.
    return sendIgnoringAnswer(Endpoints::createMessageRequest(recipientId, body));
}

QCoro::Task<void> acceptMessageRequest(QString id)
{
    return withPathId(&sendIgnoringAnswer, [&] { return Endpoints::acceptMessageRequest(id); });
}

QCoro::Task<void> rejectMessageRequest(QString id)
{
    return withPathId(&sendIgnoringAnswer, [&] { return Endpoints::rejectMessageRequest(id); });
}

} // namespace OrvaneAPI
