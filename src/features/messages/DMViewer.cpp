/*
 * Decides the viewer's side of a pending message request by comparing optional ids. An incoming
 * request compares its recipient with the viewer, an outgoing one compares its sender. Both hold
 * only when the relationship state is exactly "pending".
 */
#include "features/messages/DMViewer.h"

namespace DMViewer {

namespace {

bool isPending(const std::optional<QString> &relationshipState)
{
    // An absent state is never pending, and the comparison is exact and case-sensitive.
    return relationshipState && *relationshipState == QLatin1String("pending");
}

} // namespace

bool is(const std::optional<QString> &id, const std::optional<QString> &viewerId)
{
    return id == viewerId;
}

bool isIncomingRequest(const std::optional<QString> &relationshipState,
                       const std::optional<MessageThread::Request> &request, const std::optional<QString> &viewerId)
{
    const std::optional<QString> recipient = request ? std::optional<QString>(request->recipientId) : std::nullopt;
    return isPending(relationshipState) && is(recipient, viewerId);
}

bool isOutgoingRequest(const std::optional<QString> &relationshipState,
                       const std::optional<MessageThread::Request> &request, const std::optional<QString> &viewerId)
{
    const std::optional<QString> sender = request ? std::optional<QString>(request->senderId) : std::nullopt;
    return isPending(relationshipState) && is(sender, viewerId);
}

} // namespace DMViewer
