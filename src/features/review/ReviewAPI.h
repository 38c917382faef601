#pragma once

#include "features/review/ReviewGrade.h"
#include "model/ReviewRecords.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <qcoro/qcorotask.h>

#include <vector>

// The daily review's two service calls. The service schedules every card; the client only
// reads today's due list and reports self-grades.
namespace ReviewAPI {

namespace Endpoints {

// GET review/today?limit=<limit>.
Endpoint today(int limit);
// POST review/attempts with the self-grade body (none when it cannot be encoded).
Endpoint attempt(const QString &knowledgePointId, const QString &quizItemId, ReviewGrade grade);

} // namespace Endpoints

// Today's due cards in the service's order. One card that cannot be read fails the whole answer.
QCoro::Task<std::vector<ReviewCard>> today(int limit);

// The body of a self-grade: the answer is always JSON null.
OrvaneAPI::SelfGradeBody selfGradeBody(const QString &knowledgePointId, const QString &quizItemId, ReviewGrade grade);
QCoro::Task<AttemptResult> attempt(QString knowledgePointId, QString quizItemId, ReviewGrade grade);

} // namespace ReviewAPI
