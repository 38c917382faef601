#pragma once

#include "Router.h"
#include "StudyState.h"

namespace studyservice {

// Courseware units, the generation agent's threads and jobs, and the jobs' event streams.
class AgentRoutes
{
public:
    explicit AgentRoutes(StudyState &state);

    void registerRoutes(Router &router);

private:
    Reply coursewareList(RouteCall &call);
    Reply courseware(RouteCall &call);
    Reply threadList(RouteCall &call);
    Reply createThread(RouteCall &call);
    Reply thread(RouteCall &call);
    Reply postMessage(RouteCall &call);
    Reply jobAction(RouteCall &call, const std::string &action);
    Reply jobEvents(RouteCall &call);

    // Callers hold the mutex.
    Json coursewareJson(const Json &unit) const;
    Json jobJson(const std::string &jobId) const;
    Json threadJson(const Json &thread) const;
    Json *unitById(const std::string &id);
    Json &jobById(const std::string &id);
    // A new queued job for the unit, with the whole pipeline to play.
    std::string startJob(Json &unit, const Json &spec);
    // The run a new or retried job of `unit` plays, with the artifacts it makes on the way.
    Json newRun(const std::string &jobId, const Json &unit);
    // The lesson that publishing `job` gives `unit`: the job's draft when it has one.
    Json publishedLesson(const std::string &lessonId, const Json &unit, const Json &job);
    void markThreads(const std::string &jobId, const std::string &threadState);

    StudyState &m_state;
};

} // namespace studyservice
