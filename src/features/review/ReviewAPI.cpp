/*
 * Builds the two review endpoints and sends them through the shared API client as coroutines.
 * today hands the GET endpoint to fetchToday, which awaits a decoded envelope and returns only its
 * card list. attempt sends the self-grade POST and returns the decoded result directly.
 */
#include "features/review/ReviewAPI.h"

#include "network/OrvaneAPI.h"

namespace {

QCoro::Task<std::vector<ReviewCard>> fetchToday(Endpoint endpoint)
{
    ReviewTodayEnvelope envelope = co_await APIClient::shared().send<ReviewTodayEnvelope>(endpoint);
    // The cards are moved out rather than copied, because the envelope is not used again.
    std::vector<ReviewCard> items = std::move(envelope.items);
    co_return items;
}

} // namespace

namespace ReviewAPI {

using namespace OrvaneAPI;

Endpoint Endpoints::today(int limit)
{
    Endpoint endpoint = makeEndpoint(QStringLiteral("review/today"), getMethod);
    endpoint.query = {{QStringLiteral("limit"), QString::number(limit)}};
    return endpoint;
}

Endpoint Endpoints::attempt(const QString &knowledgePointId, const QString &quizItemId, ReviewGrade grade)
{
    return makeEndpointWithBody(QStringLiteral("review/attempts"), postMethod,
                                selfGradeBody(knowledgePointId, quizItemId, grade));
}

QCoro::Task<std::vector<ReviewCard>> today(int limit)
{
    return fetchToday(Endpoints::today(limit));
}

SelfGradeBody selfGradeBody(const QString &knowledgePointId, const QString &quizItemId, ReviewGrade grade)
{
    // The answer slot is a default JSONValue. Hard travels as selfGrade "good" with usedHint true,
    // so the service sees a good answer that needed a hint.
    return SelfGradeBody{knowledgePointId, quizItemId, JSONValue(), ReviewGrades::usedHint(grade),
                         ReviewGrades::selfGrade(grade)};
}

QCoro::Task<AttemptResult> attempt(QString knowledgePointId, QString quizItemId, ReviewGrade grade)
{
    return APIClient::shared().send<AttemptResult>(Endpoints::attempt(knowledgePointId, quizItemId, grade));
}

} // namespace ReviewAPI
