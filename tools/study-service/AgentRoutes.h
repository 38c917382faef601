#pragma once

#include "Router.h"
#include "StudyState.h"

namespace studyservice {

// Courseware units, the generation agent's threads and jobs, and the jobs' event streams.
class AgentRoutes {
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

    StudyState &m_state;
};

} // namespace studyservice
