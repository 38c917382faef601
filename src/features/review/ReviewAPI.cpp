#include "features/review/ReviewAPI.h"

#include "network/APIClient.h"

namespace {

// The answer of review/today. Only `items` is read; `total` is the service's business.
struct ReviewTodayEnvelope
{
    std::vector<ReviewCard> items;

    static constexpr bool decodeOnly = true;
    static constexpr auto jsonFields() { return std::tuple{coding::field("items", &ReviewTodayEnvelope::items)}; }
};

QCoro::Task<std::vector<ReviewCard>> fetchToday(Endpoint endpoint)
{
    ReviewTodayEnvelope envelope = co_await APIClient::shared().send<ReviewTodayEnvelope>(endpoint);
    std::vector<ReviewCard> items = std::move(envelope.items);
    co_return items;
}

} // namespace

namespace ReviewAPI {

Endpoint todayEndpoint(int limit)
{
    Endpoint endpoint{QStringLiteral("review/today")};
    endpoint.query = {{QStringLiteral("limit"), QString::number(limit)}};
    endpoint.timeout = 30;
    return endpoint;
}

QCoro::Task<std::vector<ReviewCard>> today(int limit)
{
    return fetchToday(todayEndpoint(limit));
}

OrvaneAPI::SelfGradeBody selfGradeBody(const QString &knowledgePointId, const QString &quizItemId, ReviewGrade grade)
{
    return OrvaneAPI::SelfGradeBody{knowledgePointId, quizItemId, JSONValue(), ReviewGrades::usedHint(grade),
                                    ReviewGrades::selfGrade(grade)};
}

Endpoint attemptEndpoint(const QString &knowledgePointId, const QString &quizItemId, ReviewGrade grade)
{
    Endpoint endpoint{QStringLiteral("review/attempts"), QStringLiteral("POST")};
    endpoint.body = OrvaneAPI::encodeBody(selfGradeBody(knowledgePointId, quizItemId, grade));
    endpoint.timeout = 30;
    return endpoint;
}

QCoro::Task<AttemptResult> attempt(QString knowledgePointId, QString quizItemId, ReviewGrade grade)
{
    return APIClient::shared().send<AttemptResult>(attemptEndpoint(knowledgePointId, quizItemId, grade));
}

} // namespace ReviewAPI
