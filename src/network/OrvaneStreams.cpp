#include "network/OrvaneStreams.h"

#include "network/APIClient.h"
#include "network/APIError.h"
#include "network/OrvaneAPI.h"
#include "network/RequestBodies.h"

namespace OrvaneAPI {

Endpoint Endpoints::assistantChatStream(const AssistantBody &body)
{
    // An answer is written while the student waits, so it gets the long timeout.
    return makeEndpointWithBody(QStringLiteral("assistant/chat/stream"), postMethod, body, longTimeout);
}

Endpoint Endpoints::agentEvents(const QString &jobId)
{
    // A job's events come as it works, so the stream gets the long timeout.
    return makeEndpoint(QStringLiteral("agent-jobs/") + Endpoint::segment(jobId) + QStringLiteral("/events"), getMethod,
                        longTimeout);
}

std::optional<AgentEvent> agentEventFrom(const ServerSentEvent &event)
{
    if (event.event == u"keep-alive")
        return std::nullopt;
    // The kind of an event travels in its data ("event_type"), whatever the event's name.
    return decodeRecord<AgentEvent>(event.data);
}

std::optional<AssistantStreamUpdate> assistantUpdateFrom(const ServerSentEvent &event)
{
    if (event.event == u"meta")
        return AssistantStreamUpdate{decodeRecord<AssistantStreamMeta>(event.data)};
    if (event.event == u"delta")
        return AssistantStreamUpdate{decodeRecord<AssistantStreamDelta>(event.data).delta};
    if (event.event == u"done")
        return AssistantStreamUpdate{decodeRecord<AssistantStreamDone>(event.data)};
    if (event.event == u"error")
        throw APIError::server(503, QStringLiteral("assistant_stream_failed"));
    return std::nullopt;
}

EventStream<AgentEvent> streamAgentEvents(const QString &jobId, bool reducedMotion)
{
    Endpoint endpoint;
    try {
        endpoint = Endpoints::agentEvents(jobId);
    } catch (const APIError &refused) {
        // Nothing is opened; the stream ends with the refusal at its first read.
        auto channel = std::make_shared<StreamChannel<AgentEvent>>();
        channel->finish(std::make_exception_ptr(refused));
        return EventStream<AgentEvent>(std::move(channel));
    }
    EventStream<ServerSentEvent> events = APIClient::shared().stream(std::move(endpoint), reducedMotion);
    return mapEventStream<AgentEvent, ServerSentEvent>(std::move(events), &agentEventFrom);
}

EventStream<AssistantStreamUpdate> streamAssistant(QString message, std::optional<QString> lessonId,
                                                   std::optional<QString> courseId,
                                                   std::optional<QString> conversationId,
                                                   std::optional<QString> selectedText, bool reducedMotion)
{
    const AssistantBody body{std::move(message), std::move(lessonId), std::move(courseId), std::move(conversationId),
                             std::move(selectedText)};
    Endpoint endpoint = Endpoints::assistantChatStream(body);
    EventStream<ServerSentEvent> events = APIClient::shared().stream(std::move(endpoint), reducedMotion);
    return mapEventStream<AssistantStreamUpdate, ServerSentEvent>(std::move(events), &assistantUpdateFrom);
}

} // namespace OrvaneAPI
