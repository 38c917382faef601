#pragma once

// Courses, which the course pages, the lesson reader and the generation workspace all read.

#include "model/CourseRecords.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint course(const QString &id);
Endpoint courses();

} // namespace Endpoints

QCoro::Task<Course> course(QString id);
// The student's courses in the service's order.
QCoro::Task<std::vector<Course>> courses();

} // namespace OrvaneAPI
