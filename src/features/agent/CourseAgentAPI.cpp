#include "features/agent/CourseAgentAPI.h"

#include "model/ListEnvelope.h"
#include "network/APIClient.h"
#include "network/OrvaneAPI.h"
#include "network/RequestBodies.h"

#include <utility>

namespace CourseAgentAPI {

namespace Endpoints {

Endpoint threads(const QString &logicalCoursewareId)
{
    Endpoint endpoint;
    endpoint.path = QStringLiteral("agent-threads");
    endpoint.query.push_back({QStringLiteral("logical_courseware_id"), logicalCoursewareId});
    endpoint.timeout = OrvaneAPI::ordinaryTimeout;
    return endpoint;
}

Endpoint postMessage(const QString &threadId, const QString &message)
{
    Endpoint endpoint;
    endpoint.path = QStringLiteral("agent-threads/") + Endpoint::segment(threadId) + QStringLiteral("/messages");
    endpoint.method = QStringLiteral("POST");
    // Every message asks for a run; the settings stay the thread's own, hence the empty object.
    endpoint.body = OrvaneAPI::encodeBody(OrvaneAPI::AgentThreadMessageBody{message, true, {}});
    endpoint.timeout = OrvaneAPI::longTimeout;
    return endpoint;
}

} // namespace Endpoints

QCoro::Task<std::vector<AgentThread>> threads(QString logicalCoursewareId)
{
    const Endpoint endpoint = Endpoints::threads(logicalCoursewareId);
    auto envelope = co_await APIClient::shared().send<ListEnvelope<AgentThread>>(endpoint);
    std::vector<AgentThread> items = std::move(envelope.items);
    co_return items;
}

QCoro::Task<AgentThread> postMessage(QString threadId, QString message)
{
    // Built inside the task: a refused id fails it like any other failure of the call.
    const Endpoint endpoint = Endpoints::postMessage(threadId, message);
    AgentThread thread = co_await APIClient::shared().send<AgentThread>(endpoint);
    co_return thread;
}

} // namespace CourseAgentAPI
