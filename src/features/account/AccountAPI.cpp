/*
 * Builds the account area's request descriptions and sends them through the shared API client.
 * Each Endpoints function fills an Endpoint with a path, a method and an optional body; test,
 * connect and refresh also get the long timeout. Only the two sign-in routes are marked
 * isAuthRoute. Each coroutine wrapper hands one Endpoint to APIClient::shared().send, or to
 * answerOf or itemsOf, which yield one record or a vector of records.
 */
#include "features/account/AccountAPI.h"

#include "network/OrvaneAPI.h"

namespace AccountAPI {

using namespace OrvaneAPI;

Endpoint Endpoints::sendCode(const QString &email)
{
    Endpoint endpoint = makeEndpointWithBody(QStringLiteral("auth/email/send-code"), postMethod, SendCodeBody{email});
    // Set on sendCode and verifyCode, and on no other endpoint in this area.
    endpoint.isAuthRoute = true;
    return endpoint;
}

Endpoint Endpoints::verifyCode(const QString &email, const QString &code)
{
    // The body pairs the email and code with a fixed client name and platform tag, which the
    // caller cannot change.
    const VerifyCodeBody body{email, code, QStringLiteral("Orvane macOS"), QStringLiteral("macos")};
    Endpoint endpoint = makeEndpointWithBody(QStringLiteral("auth/email/verify-code"), postMethod, body);
    endpoint.isAuthRoute = true;
    return endpoint;
}

Endpoint Endpoints::testMoodle(const QString &username, const QString &password)
{
    // POSTs only the two credentials to the test path under the same integrations/moodle base that
    // connect uses.
    return makeEndpointWithBody(QStringLiteral("integrations/moodle/test"), postMethod,
                                MoodleCredentials{username, password}, longTimeout);
}

Endpoint Endpoints::connectMoodle(const MoodleConnectBody &body)
{
    // integrations/moodle serves PUT here, GET in moodleConnection, PATCH in updateMoodleSchedule
    // and DELETE in disconnectMoodle. Only the method tells these calls apart.
    return makeEndpointWithBody(QStringLiteral("integrations/moodle"), putMethod, body, longTimeout);
}

Endpoint Endpoints::updateIdentity(const QString &name, const std::optional<QString> &avatarObjectId, bool markComplete)
{
    // The name, the optional avatar id and markComplete travel in one body, so naming and
    // completing the profile take a single request.
    return makeEndpointWithBody(QStringLiteral("me/profile"), putMethod,
                                IdentityUpdateBody{name, avatarObjectId, markComplete});
}

Endpoint Endpoints::moodleConnection()
{
    return makeEndpoint(QStringLiteral("integrations/moodle"), getMethod);
}

Endpoint Endpoints::moodleCourses()
{
    return makeEndpoint(QStringLiteral("integrations/moodle/courses"), getMethod);
}

Endpoint Endpoints::refreshMoodleCourses()
{
    // A POST with the long timeout, unlike the plain GET of moodleCourses on the path above it.
    return makeEndpoint(QStringLiteral("integrations/moodle/courses/refresh"), postMethod, longTimeout);
}

Endpoint Endpoints::disconnectMoodle()
{
    return makeEndpoint(QStringLiteral("integrations/moodle"), deleteMethod);
}

Endpoint Endpoints::updateMoodleSelection(const std::vector<QString> &courseIds)
{
    // The ids go in the order given, and the answer is the whole catalogue as a
    // MoodleCourseCatalog.
    return makeEndpointWithBody(QStringLiteral("integrations/moodle/courses"), putMethod,
                                MoodleSelectionBody{courseIds});
}

Endpoint Endpoints::updateMoodleSchedule(const std::optional<QString> &schedule, std::optional<bool> paused)
{
    // A PATCH rather than connect's PUT, carrying only the schedule and the pause flag, each of
    // which may be nullopt.
    return makeEndpointWithBody(QStringLiteral("integrations/moodle"), patchMethod,
                                MoodleScheduleBody{schedule, paused});
}

Endpoint Endpoints::billingSummary()
{
    return makeEndpoint(QStringLiteral("billing/summary"), getMethod);
}

QCoro::Task<SendCodeResponse> sendCode(QString email)
{
    // Each wrapper builds its Endpoint and returns the client's task as it is, with no handling of
    // its own.
    return APIClient::shared().send<SendCodeResponse>(Endpoints::sendCode(email));
}

QCoro::Task<AuthTokens> verifyCode(QString email, QString code)
{
    return APIClient::shared().send<AuthTokens>(Endpoints::verifyCode(email, code));
}

QCoro::Task<MoodleTestResult> testMoodle(QString username, QString password)
{
    return APIClient::shared().send<MoodleTestResult>(Endpoints::testMoodle(username, password));
}

QCoro::Task<MoodleConnection> connectMoodle(MoodleConnectBody body)
{
    return APIClient::shared().send<MoodleConnection>(Endpoints::connectMoodle(body));
}

QCoro::Task<OrvaneUser> updateIdentity(QString name, std::optional<QString> avatarObjectId, bool markComplete)
{
    return APIClient::shared().send<OrvaneUser>(Endpoints::updateIdentity(name, avatarObjectId, markComplete));
}

QCoro::Task<MoodleConnection> moodleConnection()
{
    // Goes through answerOf rather than send, as billingSummary and refreshMoodleCourses do.
    return answerOf<MoodleConnection>(Endpoints::moodleConnection());
}

QCoro::Task<std::vector<MoodleCourse>> moodleCourses()
{
    // itemsOf yields the courses as a vector of MoodleCourse, not a catalogue record.
    return itemsOf<MoodleCourse>(Endpoints::moodleCourses());
}

QCoro::Task<MoodleCourseCatalog> refreshMoodleCourses()
{
    return answerOf<MoodleCourseCatalog>(Endpoints::refreshMoodleCourses());
}

QCoro::Task<EmptyResponse> disconnectMoodle()
{
    // The untyped send, whose task yields an EmptyResponse for the DELETE.
    return APIClient::shared().send(Endpoints::disconnectMoodle());
}

QCoro::Task<MoodleCourseCatalog> updateMoodleSelection(std::vector<QString> courseIds)
{
    return APIClient::shared().send<MoodleCourseCatalog>(Endpoints::updateMoodleSelection(courseIds));
}

QCoro::Task<MoodleConnection> updateMoodleSchedule(std::optional<QString> schedule, std::optional<bool> paused)
{
    return APIClient::shared().send<MoodleConnection>(Endpoints::updateMoodleSchedule(schedule, paused));
}

QCoro::Task<BillingSummary> billingSummary()
{
    return answerOf<BillingSummary>(Endpoints::billingSummary());
}

} // namespace AccountAPI
