#pragma once

#include "model/MessageRecords.h"

#include <QString>

#include <optional>

// Who the viewer is to a message or a request. The viewer id is optional (nobody may be known
// yet), and so are the ids it meets (a thread may have no request): they compare as optional
// values, so an absent viewer matches an absent id and never a present one.
namespace DMViewer {

bool is(const std::optional<QString> &id, const std::optional<QString> &viewerId);

// A message request waiting for the viewer's answer: the state is exactly "pending" and the
// request, if any, is addressed to the viewer.
bool isIncomingRequest(const std::optional<QString> &relationshipState,
                       const std::optional<MessageThread::Request> &request, const std::optional<QString> &viewerId);
// The viewer's own request, still unanswered.
bool isOutgoingRequest(const std::optional<QString> &relationshipState,
                       const std::optional<MessageThread::Request> &request, const std::optional<QString> &viewerId);

} // namespace DMViewer
