#pragma once

#include "model/AgentRecords.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

// The two calls of the generation workspace that the shared catalogue does not hold. A thread id
// goes into the path as one segment, so a "/", "?" or "#" in it cannot reach another route.
namespace CourseAgentAPI {

namespace Endpoints {

Endpoint threads(const QString &logicalCoursewareId);
// Throws APIError::server(0, "invalid_path_id") for an id that can be no segment.
Endpoint postMessage(const QString &threadId, const QString &message);

} // namespace Endpoints

// The agent threads of one courseware, in the service's order.
QCoro::Task<std::vector<AgentThread>> threads(QString logicalCoursewareId);
// Posts the student's message and asks the service to start generating with the thread's own
// settings; answers the whole thread. A refused id fails the task before anything is sent.
QCoro::Task<AgentThread> postMessage(QString threadId, QString message);

} // namespace CourseAgentAPI
