#pragma once

#include "Router.h"
#include "StudyState.h"

namespace studyservice {

// Deadlines with the student's done-marks, the course notebooks (with their PDF and the append of
// lesson passages) and the shared resources library (create, complete after the upload, download).
class LibraryRoutes
{
public:
    explicit LibraryRoutes(StudyState &state);

    void registerRoutes(Router &router);

    // A deadline with the user's personal state and its overdue mark; callers hold the mutex.
    static Json deadlineJson(const StudyState &state, const Json &deadline, const std::string &userId);
    // Whether the deadline still counts as something to do (not done, not dismissed, not submitted).
    static bool deadlineIsOpen(const Json &deadlineWithState);

private:
    Reply deadlines(RouteCall &call);
    Reply setDeadlineState(RouteCall &call);
    Reply notebooks(RouteCall &call);
    Reply notebook(RouteCall &call);
    Reply saveNotebook(RouteCall &call);
    Reply appendToNotebook(RouteCall &call);
    Reply notebookPdf(RouteCall &call);
    Reply resources(RouteCall &call);
    Reply createResource(RouteCall &call);
    Reply completeResource(RouteCall &call);
    Reply resourceDownload(RouteCall &call);

    // The user's notebook of a known course, created empty on first use; callers hold the mutex.
    Json &notebookOf(const std::string &userId, const std::string &courseId);
    Json resourceJson(const Json &resource) const;
    Json *resourceById(const std::string &id);
    // Moves a resource whose scan has run its time to its verdict; callers hold the mutex.
    static void settleScan(Json &resource);

    StudyState &m_state;
};

} // namespace studyservice
