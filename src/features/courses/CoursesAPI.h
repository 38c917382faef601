#pragma once

#include "model/CourseRecords.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

// The course pages' own call; the course itself is read through network/OrvaneAPI/Courses.h,
// which the lesson reader shares.
namespace CoursesAPI {

namespace Endpoints {

// Throws APIError for a course id that can never be a path segment.
Endpoint generationStatus(const QString &courseId);

} // namespace Endpoints

// How far the service is with the course's lessons. A refused id fails the task before anything
// is sent.
QCoro::Task<CourseGenerationStatus> generationStatus(QString courseId);

} // namespace CoursesAPI
