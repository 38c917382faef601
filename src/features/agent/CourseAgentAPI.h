#pragma once

#include "model/AgentRecords.h"
#include "model/CourseRecords.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

// The calls of the generation workspace, which only this area makes: the Teaching coursewares,
// their agent threads and the jobs those threads run. Ids go into the path as one segment each,
// so a "/", "?" or "#" in one cannot reach another route; one that can never be a segment fails
// the call's task before anything is sent. The job's live events are read through
// network/OrvaneStreams.h.
namespace CourseAgentAPI {

namespace Endpoints {

Endpoint logicalCoursewareList();
Endpoint logicalCourseware(const QString &id);
Endpoint threads(const QString &logicalCoursewareId);
Endpoint createThread(const QString &logicalCoursewareId, const QString &mode);
Endpoint thread(const QString &id);
Endpoint postMessage(const QString &threadId, const QString &message);
Endpoint cancelJob(const QString &jobId);
Endpoint publishJob(const QString &jobId);
Endpoint retryJob(const QString &jobId);

} // namespace Endpoints

// The student's Teaching coursewares in the service's order.
QCoro::Task<std::vector<LogicalCourseware>> logicalCoursewareList();
QCoro::Task<LogicalCourseware> logicalCourseware(QString id);
// The agent threads of one courseware, in the service's order.
QCoro::Task<std::vector<AgentThread>> threads(QString logicalCoursewareId);
// Starting a thread waits for the service to set it up, so it takes the long timeout.
QCoro::Task<AgentThread> createThread(QString logicalCoursewareId, QString mode);
QCoro::Task<AgentThread> thread(QString id);
// Posts the student's message and asks the service to start generating with the thread's own
// settings; answers the whole thread.
QCoro::Task<AgentThread> postMessage(QString threadId, QString message);
QCoro::Task<AgentJob> cancelJob(QString jobId);
QCoro::Task<AgentJob> publishJob(QString jobId);
QCoro::Task<AgentJob> retryJob(QString jobId);

} // namespace CourseAgentAPI
