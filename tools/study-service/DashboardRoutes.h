#pragma once

#include "Router.h"
#include "StudyState.h"

namespace studyservice {

// The home dashboard: the day summed up from the other areas (due reviews, open deadlines, mastery,
// the week's practice, community chatter and the Moodle link).
class DashboardRoutes
{
public:
    explicit DashboardRoutes(StudyState &state);

    void registerRoutes(Router &router);

private:
    Reply dashboard(RouteCall &call);

    // Callers hold the mutex.
    Json week(const std::string &userId) const;
    Json nextLesson(const std::string &userId);
    Json activities(const std::string &userId) const;

    StudyState &m_state;
};

} // namespace studyservice
