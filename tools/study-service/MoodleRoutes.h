#pragma once

#include "Router.h"
#include "StudyState.h"

namespace studyservice {

// The link to the school's Moodle site: credential test, connect, course selection and catalogue
// re-read, schedule and pause, sync runs and disconnect.
class MoodleRoutes
{
public:
    explicit MoodleRoutes(StudyState &state);

    void registerRoutes(Router &router);

    // Moves a sync run along by the clock (it takes a few seconds); callers hold the mutex.
    static void settleSync(StudyState &state, const std::string &userId);
    // The Moodle part of the home dashboard; callers hold the mutex.
    static Json dashboardStatus(StudyState &state, const std::string &userId);

private:
    Reply connection(RouteCall &call);
    Reply test(RouteCall &call);
    Reply connect(RouteCall &call);
    Reply updateSchedule(RouteCall &call);
    Reply disconnect(RouteCall &call);
    Reply courses(RouteCall &call);
    Reply selectCourses(RouteCall &call);
    Reply refreshCatalogue(RouteCall &call);
    Reply sync(RouteCall &call);

    // Callers hold the mutex.
    Json &link(const std::string &userId);
    Json &connectedLink(const std::string &userId);
    Json connectionJson(const Json &link) const;
    static Json catalogueJson(const Json &link);
    // Refuses credentials that the (pretend) Moodle site or the binding rules would refuse.
    void checkBinding(const std::string &userId, const std::string &username) const;

    StudyState &m_state;
};

} // namespace studyservice
