/*
 * Builds the generation-status endpoint on the course id's path segment and runs it as a task
 * whose answer is read as a CourseGenerationStatus.
 */
#include "features/courses/CoursesAPI.h"

#include "network/OrvaneAPI.h"

namespace CoursesAPI {

using namespace OrvaneAPI;

Endpoint Endpoints::generationStatus(const QString &courseId)
{
    return makeEndpoint(QStringLiteral("courses/") + Endpoint::segment(courseId) + QStringLiteral("/generation-status"),
                        getMethod);
}

QCoro::Task<CourseGenerationStatus> generationStatus(QString courseId)
{
    return withPathId(&answerOf<CourseGenerationStatus>, [&] { return Endpoints::generationStatus(courseId); });
}

} // namespace CoursesAPI
