/*
 * Builds and sends the course requests: one course by id, whose builder runs inside withPathId,
 * and the whole list through itemsOf.
 */
#include "network/OrvaneAPI/Courses.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::course(const QString &id)
{
    return makeEndpoint(QStringLiteral("courses/") + Endpoint::segment(id), getMethod);
}

Endpoint Endpoints::courses()
{
    return makeEndpoint(QStringLiteral("courses"), getMethod);
}

QCoro::Task<Course> course(QString id)
{
    return withPathId(&answerOf<Course>, [&] { return Endpoints::course(id); });
}

QCoro::Task<std::vector<Course>> courses()
{
    return itemsOf<Course>(Endpoints::courses());
}

} // namespace OrvaneAPI
