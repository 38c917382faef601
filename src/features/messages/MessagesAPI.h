#pragma once

#include "model/MessageRecords.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// The direct-message calls only this area makes: the inbox, one thread's transcript, sending,
// retrying an AI reply, read receipts and a person's profile. Message requests are created,
// accepted and rejected through network/OrvaneAPI/Messages.h, which the community screens
// share. Ids go into the path as one segment each, so a "/", "?" or "#" in one cannot reach
// another route; one that can never be a segment fails the call's task before anything is sent.
namespace MessagesAPI {

using Conversation = DMConversation;
using ReadBody = OrvaneAPI::ReadBody;

namespace Endpoints {

Endpoint threads();
Endpoint conversation(const QString &threadId);
Endpoint sendMessage(const QString &threadId, const QString &body);
Endpoint retryAI(const QString &threadId, const QString &messageId);
Endpoint profile(const QString &userId);
Endpoint markRead(const QString &threadId, const QString &throughMessageId);

} // namespace Endpoints

// The viewer's inbox rows in the service's order. One row that cannot be read fails the whole
// answer.
QCoro::Task<std::vector<InboxThread>> threads();
QCoro::Task<Conversation> conversation(QString threadId);
// The text goes out exactly as given: trimming and the empty check are the callers'.
QCoro::Task<DMMessage> sendMessage(QString threadId, QString body);
// The reply state the retry started; none when the service names none.
QCoro::Task<std::optional<OrvaneAIReply>> retryAI(QString threadId, QString messageId);
QCoro::Task<DMProfile> profile(QString userId);
// Any success answer counts, whatever its body.
QCoro::Task<void> markRead(QString threadId, QString throughMessageId);

} // namespace MessagesAPI
