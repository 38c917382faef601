#pragma once

#include "Router.h"
#include "StudyState.h"

namespace studyservice {

// Courses, lessons and their quizzes, the daily review and the lesson assistant (history and stream).
class CourseRoutes
{
public:
    explicit CourseRoutes(StudyState &state);

    void registerRoutes(Router &router);

    // A course as the lists show it, its lessons included when `withLessons`; callers hold the mutex.
    static Json courseJson(StudyState &state, const Json &course, const std::string &userId, bool withLessons);
    // A lesson with the viewer's attempts; callers hold the mutex.
    static Json lessonJson(StudyState &state, const Json &lesson, const std::string &userId);
    // The review cards still due today for the user; callers hold the mutex.
    static Json dueCards(StudyState &state, const std::string &userId);

private:
    Reply courses(RouteCall &call);
    Reply course(RouteCall &call);
    Reply generationStatus(RouteCall &call);
    Reply lesson(RouteCall &call);
    Reply quizAttempt(RouteCall &call);
    Reply reviewToday(RouteCall &call);
    Reply reviewAttempt(RouteCall &call);
    Reply assistantHistory(RouteCall &call);
    Reply assistantStream(RouteCall &call);
    // Callers hold the mutex.
    Json generationStatusJson(const std::string &courseId);
    void publishNextDraft(const std::string &courseId);

    StudyState &m_state;
};

} // namespace studyservice
