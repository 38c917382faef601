/*
 * Builds the generation workspace's endpoints and the coroutine calls that send them. Each
 * Endpoints function fixes a path and a method; posts that carry a body also carry the long
 * timeout. The calls hand an endpoint to the shared helpers: itemsOf for lists, answerOf through
 * withPathId for calls that put an id in the path, and the client's send directly for creating a
 * thread. Creating a thread puts its ids in the body, not the path.
 */
#include "features/agent/CourseAgentAPI.h"

#include "network/OrvaneAPI.h"

namespace CourseAgentAPI {

using namespace OrvaneAPI;

Endpoint Endpoints::logicalCoursewareList()
{
    return makeEndpoint(QStringLiteral("logical-courseware"), getMethod);
}

Endpoint Endpoints::logicalCourseware(const QString &id)
{
    return makeEndpoint(QStringLiteral("logical-courseware/") + Endpoint::segment(id), getMethod);
}

Endpoint Endpoints::threads(const QString &logicalCoursewareId)
{
    Endpoint endpoint = makeEndpoint(QStringLiteral("agent-threads"), getMethod);
    // The courseware id travels as a query parameter rather than a path segment, so threads()
    // below goes through itemsOf without withPathId.
    endpoint.query.push_back({QStringLiteral("logical_courseware_id"), logicalCoursewareId});
    return endpoint;
}

Endpoint Endpoints::createThread(const QString &logicalCoursewareId, const QString &mode)
{
    // The courseware and the mode both go in the body, so no part of this path comes from the
    // caller.
    return makeEndpointWithBody(QStringLiteral("agent-threads"), postMethod,
                                CreateAgentThreadBody{logicalCoursewareId, mode}, longTimeout);
}

Endpoint Endpoints::thread(const QString &id)
{
    return makeEndpoint(QStringLiteral("agent-threads/") + Endpoint::segment(id), getMethod);
}

Endpoint Endpoints::postMessage(const QString &threadId, const QString &message)
{
    // Every message asks for a run; the settings stay the thread's own, hence the empty object.
    return makeEndpointWithBody(QStringLiteral("agent-threads/") + Endpoint::segment(threadId) +
                                    QStringLiteral("/messages"),
                                postMethod, AgentThreadMessageBody{message, true, {}}, longTimeout);
}

Endpoint Endpoints::cancelJob(const QString &jobId)
{
    // Job actions are bodiless posts on the default timeout; each call below answers the job as it
    // stands after the action.
    return makeEndpoint(QStringLiteral("agent-jobs/") + Endpoint::segment(jobId) + QStringLiteral("/cancel"),
                        postMethod);
}

Endpoint Endpoints::publishJob(const QString &jobId)
{
    return makeEndpoint(QStringLiteral("agent-jobs/") + Endpoint::segment(jobId) + QStringLiteral("/publish"),
                        postMethod);
}

Endpoint Endpoints::retryJob(const QString &jobId)
{
    return makeEndpoint(QStringLiteral("agent-jobs/") + Endpoint::segment(jobId) + QStringLiteral("/retry"),
                        postMethod);
}

QCoro::Task<std::vector<LogicalCourseware>> logicalCoursewareList()
{
    return itemsOf<LogicalCourseware>(Endpoints::logicalCoursewareList());
}

QCoro::Task<LogicalCourseware> logicalCourseware(QString id)
{
    // withPathId builds the endpoint through the lambda, so an id that cannot be a segment fails
    // the returned task instead of throwing here.
    return withPathId(&answerOf<LogicalCourseware>, [&] { return Endpoints::logicalCourseware(id); });
}

QCoro::Task<std::vector<AgentThread>> threads(QString logicalCoursewareId)
{
    return itemsOf<AgentThread>(Endpoints::threads(logicalCoursewareId));
}

QCoro::Task<AgentThread> createThread(QString logicalCoursewareId, QString mode)
{
    // No id reaches the path, so nothing can fail a segment check and the shared client sends the
    // endpoint as it is.
    return APIClient::shared().send<AgentThread>(Endpoints::createThread(logicalCoursewareId, mode));
}

QCoro::Task<AgentThread> thread(QString id)
{
    return withPathId(&answerOf<AgentThread>, [&] { return Endpoints::thread(id); });
}

QCoro::Task<AgentThread> postMessage(QString threadId, QString message)
{
    // The thread id becomes a path segment, while the message rides in the body.
    return withPathId(&answerOf<AgentThread>, [&] { return Endpoints::postMessage(threadId, message); });
}

QCoro::Task<AgentJob> cancelJob(QString jobId)
{
    return withPathId(&answerOf<AgentJob>, [&] { return Endpoints::cancelJob(jobId); });
}

QCoro::Task<AgentJob> publishJob(QString jobId)
{
    return withPathId(&answerOf<AgentJob>, [&] { return Endpoints::publishJob(jobId); });
}

QCoro::Task<AgentJob> retryJob(QString jobId)
{
    return withPathId(&answerOf<AgentJob>, [&] { return Endpoints::retryJob(jobId); });
}

} // namespace CourseAgentAPI
