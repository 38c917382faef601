#pragma once

#include "model/AgentRecords.h"
#include "model/AssistantRecords.h"
#include "network/Endpoint.h"
#include "network/EventStream.h"
#include "network/RequestBodies.h"
#include "network/ServerSentEvents.h"

#include <QString>

#include <optional>
#include <variant>

// One step of a streamed assistant answer: it has started (meta), the next piece of its text
// (delta, to be appended), or it is complete (done).
struct AssistantStreamUpdate
{
    enum class Kind { Meta, Delta, Done };

    std::variant<AssistantStreamMeta, QString, AssistantStreamDone> value;

    Kind kind() const { return Kind(value.index()); }
    const AssistantStreamMeta *meta() const { return std::get_if<AssistantStreamMeta>(&value); }
    const QString *delta() const { return std::get_if<QString>(&value); }
    const AssistantStreamDone *done() const { return std::get_if<AssistantStreamDone>(&value); }
};

namespace OrvaneAPI {

namespace Endpoints {

// The assistant's streamed answer, read through APIClient::stream.
Endpoint assistantChatStream(const AssistantBody &body);
// The live events of one generation job, read through APIClient::stream. A job id that cannot
// be one path segment throws server(0, "invalid_path_id").
Endpoint agentEvents(const QString &jobId);

} // namespace Endpoints

// The live events of one generation job, keep-alives left out. The stream ends as its
// connection ends (the workspace reconnects by itself); an event whose data is not an
// AgentEvent ends it with coding::DecodingError, the events before it delivered. A job id that
// cannot be one path segment opens nothing and ends it with server(0, "invalid_path_id").
EventStream<AgentEvent> streamAgentEvents(const QString &jobId, bool reducedMotion);

// The assistant's answer to `message`, in updates. "done" does not end the stream; its
// connection does. An "error" event ends it with server(503, "assistant_stream_failed"), data
// that does not decode with coding::DecodingError; event names other than "meta", "delta",
// "done" and "error" (compared exactly) are skipped.
EventStream<AssistantStreamUpdate> streamAssistant(QString message, std::optional<QString> lessonId,
                                                   std::optional<QString> courseId,
                                                   std::optional<QString> conversationId,
                                                   std::optional<QString> selectedText, bool reducedMotion);

// The per-event steps of the two streams, for tests: nullopt skips the event, a throw ends the
// stream with that error.
std::optional<AgentEvent> agentEventFrom(const ServerSentEvent &event);
std::optional<AssistantStreamUpdate> assistantUpdateFrom(const ServerSentEvent &event);

} // namespace OrvaneAPI
