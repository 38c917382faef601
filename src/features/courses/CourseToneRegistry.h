#pragma once

#include "design/SubjectTone.h"
#include "model/CourseRecords.h"

#include <QString>

#include <optional>
#include <vector>

// Where each course stood in the last course list the student loaded, so a course keeps its
// colour from its card to its page. Entries are added and overwritten, never removed: a course
// that left the list keeps its last position, also across a sign-out. Main thread only.
namespace CourseToneRegistry {

// Records the positions of `courses`, counting from 0; an id listed twice keeps its last one.
void remember(const std::vector<Course> &courses);
// The tone of the remembered position, or the id's hashed tone for a course never listed.
SubjectTone tone(const QString &courseId);
std::optional<qint64> position(const QString &courseId);

} // namespace CourseToneRegistry
