/*
 * Keeps a process-wide map from course id to its index in the last list remembered. The tone
 * prefers that index and falls back to the id's own tone for a course that was never listed.
 */
#include "features/courses/CourseToneRegistry.h"

#include <QHash>

namespace {

QHash<QString, qint64> &indexById()
{
    // Function-local static, so the map is built on first use.
    static QHash<QString, qint64> map;
    return map;
}

} // namespace

namespace CourseToneRegistry {

void remember(const std::vector<Course> &courses)
{
    qint64 position = 0;
    for (const Course &course : courses)
        indexById().insert(course.id, position++);
}

std::optional<qint64> position(const QString &courseId)
{
    const auto found = indexById().constFind(courseId);
    if (found == indexById().constEnd())
        return std::nullopt;
    return *found;
}

SubjectTone tone(const QString &courseId)
{
    if (const auto stored = position(courseId))
        return SubjectTone::at(*stored);
    return SubjectTone::forId(courseId);
}

} // namespace CourseToneRegistry
