/*
 * Describes each call of the study service as an Endpoint (path, method, timeout, query, body) and
 * starts it on the shared APIClient. Endpoints build the description only; the calls below pick
 * how the answer comes back: the client's own task for a record, a list unwrapped from its
 * envelope, raw bytes, or nothing. Every call whose path carries an id goes through withPathId, so
 * a refused id reaches the caller as a failed task rather than an exception thrown before any task
 * exists.
 */
#include "network/OrvaneAPI.h"

#include "model/ListEnvelope.h"
#include "network/APIClient.h"
#include "network/APIError.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace OrvaneAPI {

namespace {

// Built once and shared by every endpoint.
const QString getMethod = QStringLiteral("GET");
const QString postMethod = QStringLiteral("POST");
const QString putMethod = QStringLiteral("PUT");
const QString patchMethod = QStringLiteral("PATCH");
const QString deleteMethod = QStringLiteral("DELETE");

// Every caller-supplied text that becomes part of a path goes through this, ids and
// setInteraction's kind alike.
QString seg(const QString &text)
{
    return Endpoint::segment(text);
}

// A call that names no timeout gets ordinaryTimeout; the slow ones pass longTimeout.
Endpoint make(QString path, const QString &method, double timeout = ordinaryTimeout)
{
    Endpoint endpoint;
    endpoint.path = std::move(path);
    endpoint.method = method;
    endpoint.timeout = timeout;
    return endpoint;
}

// The body is encoded here, when the endpoint is built, not when it is sent.
template<class B>
Endpoint withBody(QString path, const QString &method, const B &body, double timeout = ordinaryTimeout)
{
    Endpoint endpoint = make(std::move(path), method, timeout);
    endpoint.body = encodeBody(body);
    return endpoint;
}

// An optional query value that an empty text leaves out as well.
void addIfNotEmpty(std::vector<QueryItem> &query, const QString &name, const std::optional<QString> &value)
{
    // With search "ab" this adds search=ab; with nullopt or "" nothing is added, unlike
    // deadlines() and assistantHistory(), which send even an empty value.
    if (value && !value->isEmpty())
        query.push_back({name, *value});
}

// A coroutine with the endpoint as a by-value parameter, so it lives in the frame across the
// await; only the envelope's items reach the caller.
template<class T> QCoro::Task<std::vector<T>> itemsOf(Endpoint endpoint)
{
    auto envelope = co_await APIClient::shared().send<ListEnvelope<T>>(endpoint);
    std::vector<T> items = std::move(envelope.items);
    co_return items;
}

// The untyped send, whose answer is dropped so the caller gets a plain Task<void>.
QCoro::Task<void> sendIgnoringAnswer(Endpoint endpoint)
{
    co_await APIClient::shared().send(endpoint);
}

// Not a coroutine: it hands on the client's task, so it fits withPathId's Send parameter with the
// same type the client gives.
template<class T> QCoro::Task<T> answerOf(Endpoint endpoint)
{
    return APIClient::shared().send<T>(std::move(endpoint));
}

// The raw body, for answers that are a file rather than a record.
QCoro::Task<QByteArray> bytesOf(Endpoint endpoint)
{
    return APIClient::shared().data(std::move(endpoint));
}

// The co_return statements make this a coroutine, so the throw is caught into the task and
// rethrown to whoever awaits it; they never run.
template<class T> QCoro::Task<T> failed(APIError error)
{
    throw error;
    if constexpr (std::is_void_v<T>)
        co_return;
    else
        co_return T{};
}

// Builds the endpoint of a call that puts an id in its path and hands it to `send`. An id that
// cannot be one segment fails the returned task, as every other failure of a call does, rather
// than throwing out of the call before the caller holds a task (a request scope would then
// never see its call end).
template<class Send, class Build> auto withPathId(Send send, Build build) -> std::invoke_result_t<Send, Endpoint>
{
    using T = typename std::invoke_result_t<Send, Endpoint>::value_type;
    // For setFollow, Send is sendIgnoringAnswer, its result Task<void> and T void, so a refused id
    // gives failed<void>; for course, T is Course.
    std::optional<Endpoint> endpoint;
    try {
        // build runs here, before withPathId returns, so its by-reference captures of the call's
        // parameters are still alive.
        endpoint.emplace(build());
    } catch (const APIError &refused) {
        return failed<T>(refused);
    }
    // Only a built endpoint is sent; any other exception from build or send leaves this function
    // as it is.
    return send(std::move(*endpoint));
}

} // namespace

namespace Endpoints {

// ---------------------------------------------------------------------------------------------
// Sign-in, account, Moodle and notifications

Endpoint sendCode(const QString &email)
{
    // Carries the address the code is sent to.
    Endpoint endpoint = withBody(QStringLiteral("auth/email/send-code"), postMethod, SendCodeBody{email});
    // Marks the endpoint as a sign-in route; only the two sign-in endpoints set this.
    endpoint.isAuthRoute = true;
    return endpoint;
}

Endpoint verifyCode(const QString &email, const QString &code)
{
    // The device name and platform sent with the code are fixed texts.
    const VerifyCodeBody body{email, code, QStringLiteral("Orvane macOS"), QStringLiteral("macos")};
    Endpoint endpoint = withBody(QStringLiteral("auth/email/verify-code"), postMethod, body);
    endpoint.isAuthRoute = true;
    return endpoint;
}

Endpoint testMoodle(const QString &username, const QString &password)
{
    // Moodle calls reach an outside service, so testing and connecting get the long timeout.
    return withBody(QStringLiteral("integrations/moodle/test"), postMethod, MoodleCredentials{username, password},
                    longTimeout);
}

Endpoint connectMoodle(const MoodleConnectBody &body)
{
    return withBody(QStringLiteral("integrations/moodle"), putMethod, body, longTimeout);
}

Endpoint syncMoodle()
{
    // Brace-built, so its timeout and every other field keep Endpoint's own defaults rather than
    // make()'s ordinaryTimeout.
    return Endpoint{QStringLiteral("integrations/moodle/sync"), postMethod};
}

Endpoint updateMoodleSelection(const std::vector<QString> &courseIds)
{
    // Sends the whole list of chosen course ids; the answer is the catalog that results.
    return withBody(QStringLiteral("integrations/moodle/courses"), putMethod, MoodleSelectionBody{courseIds});
}

Endpoint updateMoodleSchedule(const std::optional<QString> &schedule, std::optional<bool> paused)
{
    // PATCH: either value may be nullopt, and both go into the body as they are.
    return withBody(QStringLiteral("integrations/moodle"), patchMethod, MoodleScheduleBody{schedule, paused});
}

Endpoint markNotificationRead(const QString &id)
{
    // The id sits between two fixed parts, notifications/<id>/read.
    return make(QStringLiteral("notifications/") + seg(id) + QStringLiteral("/read"), postMethod);
}

Endpoint dashboard()
{
    return make(QStringLiteral("dashboard"), getMethod);
}

Endpoint updateProfile(const ProfilePatch &profile)
{
    return withBody(QStringLiteral("me"), patchMethod, profile);
}

Endpoint updateIdentity(const QString &name, const std::optional<QString> &avatarObjectId, bool markComplete)
{
    return withBody(QStringLiteral("me/profile"), putMethod, IdentityUpdateBody{name, avatarObjectId, markComplete});
}

// ---------------------------------------------------------------------------------------------
// Courses, lessons and generation

Endpoint course(const QString &id)
{
    return make(QStringLiteral("courses/") + seg(id), getMethod);
}

Endpoint courseGenerationStatus(const QString &courseId)
{
    return make(QStringLiteral("courses/") + seg(courseId) + QStringLiteral("/generation-status"), getMethod);
}

Endpoint lesson(const QString &id)
{
    return make(QStringLiteral("lessons/") + seg(id), getMethod);
}

Endpoint submitLessonQuiz(const QString &lessonId, const QString &quizItemId, qint64 answerIndex)
{
    // The answer index goes in as a JSON value.
    const QuizAttemptBody body{quizItemId, JSONValue(answerIndex), false};
    return withBody(QStringLiteral("lessons/") + seg(lessonId) + QStringLiteral("/quiz-attempts"), postMethod, body);
}

Endpoint assistantHistory(const std::optional<QString> &courseId)
{
    Endpoint endpoint = make(QStringLiteral("assistant/history"), getMethod);
    // The course filter is added only when given; an empty id is still sent.
    if (courseId)
        endpoint.query.push_back({QStringLiteral("course_id"), *courseId});
    return endpoint;
}

Endpoint courses()
{
    return make(QStringLiteral("courses"), getMethod);
}

Endpoint logicalCoursewareList()
{
    return make(QStringLiteral("logical-courseware"), getMethod);
}

Endpoint assistantChatStream(const AssistantBody &body)
{
    // An answer is written while the student waits, so it gets the long timeout.
    return withBody(QStringLiteral("assistant/chat/stream"), postMethod, body, longTimeout);
}

Endpoint logicalCourseware(const QString &id)
{
    return make(QStringLiteral("logical-courseware/") + seg(id), getMethod);
}

Endpoint createAgentThread(const QString &logicalCoursewareId, const QString &mode)
{
    // Creates a thread for one logical courseware item, in the given mode, with the long timeout.
    return withBody(QStringLiteral("agent-threads"), postMethod, CreateAgentThreadBody{logicalCoursewareId, mode},
                    longTimeout);
}

Endpoint agentThread(const QString &id)
{
    return make(QStringLiteral("agent-threads/") + seg(id), getMethod);
}

Endpoint cancelAgentJob(const QString &jobId)
{
    // Cancel, publish and retry differ only in the last path part; each is a POST on the job.
    return make(QStringLiteral("agent-jobs/") + seg(jobId) + QStringLiteral("/cancel"), postMethod);
}

Endpoint publishAgentJob(const QString &jobId)
{
    return make(QStringLiteral("agent-jobs/") + seg(jobId) + QStringLiteral("/publish"), postMethod);
}

Endpoint retryAgentJob(const QString &jobId)
{
    return make(QStringLiteral("agent-jobs/") + seg(jobId) + QStringLiteral("/retry"), postMethod);
}

// ---------------------------------------------------------------------------------------------
// Library, community and messages

Endpoint feed(const QString &mode, qint64 limit)
{
    Endpoint endpoint = make(QStringLiteral("feed"), getMethod);
    // Replaces the query outright; a limit of 20 is sent as the text "20".
    endpoint.query = {{QStringLiteral("mode"), mode}, {QStringLiteral("limit"), QString::number(limit)}};
    return endpoint;
}

Endpoint post(const QString &id)
{
    return make(QStringLiteral("posts/") + seg(id), getMethod);
}

Endpoint createPost(const QString &body, const std::optional<QString> &replyTo, const std::vector<PostMediaBody> &media)
{
    // Every post is created with the visibility "public"; the media list starts empty and is
    // filled below.
    CreatePostBody record{body, QStringLiteral("public"), replyTo, {}};
    record.media.reserve(media.size());
    for (const PostMediaBody &item : media)
        record.media.push_back(mediaValue(item));
    return withBody(QStringLiteral("posts"), postMethod, record);
}

Endpoint setInteraction(const QString &postId, const QString &kind, bool active)
{
    // One path for both directions: POST turns the interaction on and DELETE turns it off, with
    // kind taken as its own segment.
    return make(QStringLiteral("posts/") + seg(postId) + u'/' + seg(kind), active ? postMethod : deleteMethod);
}

Endpoint setFollow(const QString &userId, bool following)
{
    // Following is POST and unfollowing DELETE on the same path.
    return make(QStringLiteral("users/") + seg(userId) + QStringLiteral("/follow"),
                following ? postMethod : deleteMethod);
}

Endpoint people(const std::optional<QString> &search)
{
    Endpoint endpoint = make(QStringLiteral("users"), getMethod);
    // An empty search asks for the unfiltered list.
    addIfNotEmpty(endpoint.query, QStringLiteral("search"), search);
    return endpoint;
}

Endpoint createMessageRequest(const QString &recipientId, const QString &body)
{
    return withBody(QStringLiteral("message-requests"), postMethod, MessageRequestBody{recipientId, body});
}

Endpoint acceptMessageRequest(const QString &id)
{
    return make(QStringLiteral("message-requests/") + seg(id) + QStringLiteral("/accept"), postMethod);
}

Endpoint rejectMessageRequest(const QString &id)
{
    return make(QStringLiteral("message-requests/") + seg(id) + QStringLiteral("/reject"), postMethod);
}

Endpoint deadlines(const std::optional<QString> &personalState)
{
    Endpoint endpoint = make(QStringLiteral("deadlines"), getMethod);
    // The filter is added whenever it is given, an empty text included.
    if (personalState)
        endpoint.query.push_back({QStringLiteral("personal_state"), *personalState});
    return endpoint;
}

Endpoint setDeadlineState(const QString &id, const QString &state)
{
    // Sends only the new personal state in the body.
    return withBody(QStringLiteral("deadlines/") + seg(id) + QStringLiteral("/personal-state"), patchMethod,
                    DeadlineStateBody{state});
}

Endpoint notebook(const QString &courseId)
{
    return make(QStringLiteral("courses/") + seg(courseId) + QStringLiteral("/notebook"), getMethod);
}

Endpoint saveNotebook(const QString &courseId, const QString &html, qint64 expectedVersion)
{
    // The version the edit was based on goes with the html in the body.
    return withBody(QStringLiteral("courses/") + seg(courseId) + QStringLiteral("/notebook"), putMethod,
                    NotebookBody{html, expectedVersion});
}

Endpoint notebookPDF(const QString &courseId)
{
    // Same course path as notebook(), asking for the PDF file.
    return make(QStringLiteral("courses/") + seg(courseId) + QStringLiteral("/notebook.pdf"), getMethod);
}

Endpoint resources(const std::optional<QString> &search, const std::optional<QString> &category)
{
    Endpoint endpoint = make(QStringLiteral("resources"), getMethod);
    addIfNotEmpty(endpoint.query, QStringLiteral("search"), search);
    // Each filter is left out on its own when empty, so either may be used alone.
    addIfNotEmpty(endpoint.query, QStringLiteral("category"), category);
    return endpoint;
}

Endpoint completeResource(const QString &id, qint64 expectedSize)
{
    // The size expected by the caller goes in the body.
    return withBody(QStringLiteral("resources/") + seg(id) + QStringLiteral("/complete"), postMethod,
                    ResourceCompleteBody{expectedSize});
}

Endpoint resourceDownload(const QString &id)
{
    return make(QStringLiteral("resources/") + seg(id) + QStringLiteral("/download"), getMethod);
}

// ---------------------------------------------------------------------------------------------
// Uploads

Endpoint presignUploads(const QString &purpose, const std::vector<UploadFileBody> &files)
{
    // Asks for upload targets for all files at once, under one purpose.
    return withBody(QStringLiteral("uploads/presign"), postMethod, UploadPresignBody{purpose, files});
}

Endpoint completeUploads(const std::vector<QString> &objectIds)
{
    // Completing uploads gets the long timeout.
    return withBody(QStringLiteral("uploads/complete"), postMethod, UploadCompleteBody{objectIds}, longTimeout);
}

Endpoint signUploadedObject(const QString &objectKey)
{
    // Signs an object by its key, given in the body rather than the path.
    return withBody(QStringLiteral("uploads/sign"), postMethod, ObjectSignBody{objectKey});
}

} // namespace Endpoints

// ---------------------------------------------------------------------------------------------
// The calls. Those with a record answer hand on the client's own task; lists unwrap their
// envelope and calls without a useful answer drop it.

QCoro::Task<SendCodeResponse> sendCode(QString email)
{
    // No id goes in these paths, so the endpoint is built straight into the client call.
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

QCoro::Task<EmptyResponse> syncMoodle()
{
    // The untyped send, whose EmptyResponse is handed on as it is rather than dropped.
    return APIClient::shared().send(Endpoints::syncMoodle());
}

QCoro::Task<MoodleCourseCatalog> updateMoodleSelection(std::vector<QString> courseIds)
{
    return APIClient::shared().send<MoodleCourseCatalog>(Endpoints::updateMoodleSelection(courseIds));
}

QCoro::Task<MoodleConnection> updateMoodleSchedule(std::optional<QString> schedule, std::optional<bool> paused)
{
    return APIClient::shared().send<MoodleConnection>(Endpoints::updateMoodleSchedule(schedule, paused));
}

QCoro::Task<OrvaneNotification> markNotificationRead(QString id)
{
    // Built inside withPathId, so a refused id fails the returned task.
    return withPathId(&answerOf<OrvaneNotification>, [&] { return Endpoints::markNotificationRead(id); });
}

QCoro::Task<Dashboard> dashboard()
{
    // answerOf here is the same as the client's typed send.
    return answerOf<Dashboard>(Endpoints::dashboard());
}

QCoro::Task<OrvaneUser> updateProfile(ProfilePatch patch)
{
    return APIClient::shared().send<OrvaneUser>(Endpoints::updateProfile(patch));
}

QCoro::Task<OrvaneUser> updateIdentity(QString name, std::optional<QString> avatarObjectId, bool markComplete)
{
    return APIClient::shared().send<OrvaneUser>(Endpoints::updateIdentity(name, avatarObjectId, markComplete));
}

QCoro::Task<Course> course(QString id)
{
    // Fetches one course by id.
    return withPathId(&answerOf<Course>, [&] { return Endpoints::course(id); });
}

QCoro::Task<CourseGenerationStatus> courseGenerationStatus(QString courseId)
{
    return withPathId(&answerOf<CourseGenerationStatus>, [&] { return Endpoints::courseGenerationStatus(courseId); });
}

QCoro::Task<Lesson> lesson(QString id)
{
    return withPathId(&answerOf<Lesson>, [&] { return Endpoints::lesson(id); });
}

QCoro::Task<AttemptResult> submitLessonQuiz(QString lessonId, QString quizItemId, qint64 answerIndex)
{
    // Only the lesson id is in the path; the quiz item and answer go in the body.
    return withPathId(&answerOf<AttemptResult>,
                      [&] { return Endpoints::submitLessonQuiz(lessonId, quizItemId, answerIndex); });
}

QCoro::Task<AssistantHistory> assistantHistory(std::optional<QString> courseId)
{
    return APIClient::shared().send<AssistantHistory>(Endpoints::assistantHistory(courseId));
}

QCoro::Task<std::vector<Course>> courses()
{
    // Lists come back as the items of their envelope.
    return itemsOf<Course>(Endpoints::courses());
}

QCoro::Task<std::vector<LogicalCourseware>> logicalCoursewareList()
{
    return itemsOf<LogicalCourseware>(Endpoints::logicalCoursewareList());
}

QCoro::Task<LogicalCourseware> logicalCourseware(QString id)
{
    return withPathId(&answerOf<LogicalCourseware>, [&] { return Endpoints::logicalCourseware(id); });
}

QCoro::Task<AgentThread> createAgentThread(QString logicalCoursewareId, QString mode)
{
    return APIClient::shared().send<AgentThread>(Endpoints::createAgentThread(logicalCoursewareId, mode));
}

QCoro::Task<AgentThread> agentThread(QString id)
{
    // Fetches one agent thread by id.
    return withPathId(&answerOf<AgentThread>, [&] { return Endpoints::agentThread(id); });
}

QCoro::Task<AgentJob> cancelAgentJob(QString jobId)
{
    // Each job action answers with the job after the action.
    return withPathId(&answerOf<AgentJob>, [&] { return Endpoints::cancelAgentJob(jobId); });
}

QCoro::Task<AgentJob> publishAgentJob(QString jobId)
{
    return withPathId(&answerOf<AgentJob>, [&] { return Endpoints::publishAgentJob(jobId); });
}

QCoro::Task<AgentJob> retryAgentJob(QString jobId)
{
    return withPathId(&answerOf<AgentJob>, [&] { return Endpoints::retryAgentJob(jobId); });
}

QCoro::Task<std::vector<Post>> feed(QString mode, qint64 limit)
{
    // The feed's posts, unwrapped from their envelope.
    return itemsOf<Post>(Endpoints::feed(mode, limit));
}

QCoro::Task<Post> post(QString id)
{
    return withPathId(&answerOf<Post>, [&] { return Endpoints::post(id); });
}

QCoro::Task<Post> createPost(QString body, std::optional<QString> replyTo, std::vector<PostMediaBody> media)
{
    // The reply target and media go in the body, not the path.
    return APIClient::shared().send<Post>(Endpoints::createPost(body, replyTo, media));
}

QCoro::Task<InteractionResult> setInteraction(QString postId, QString kind, bool active)
{
    // Answers with the interaction's result; both postId and kind pass through the segment rule.
    return withPathId(&answerOf<InteractionResult>, [&] { return Endpoints::setInteraction(postId, kind, active); });
}

QCoro::Task<void> setFollow(QString userId, bool following)
{
    // With sendIgnoringAnswer as Send the call resolves to Task<void>.
    return withPathId(&sendIgnoringAnswer, [&] { return Endpoints::setFollow(userId, following); });
}

QCoro::Task<std::vector<CommunityPerson>> people(std::optional<QString> search)
{
    return itemsOf<CommunityPerson>(Endpoints::people(search));
}

QCoro::Task<void> createMessageRequest(QString recipientId, QString body)
{
    // No id in the path, so it goes straight to sendIgnoringAnswer.
    return sendIgnoringAnswer(Endpoints::createMessageRequest(recipientId, body));
}

QCoro::Task<void> acceptMessageRequest(QString id)
{
    // Accept and reject differ only in the last path part and drop the answer.
    return withPathId(&sendIgnoringAnswer, [&] { return Endpoints::acceptMessageRequest(id); });
}

QCoro::Task<void> rejectMessageRequest(QString id)
{
    return withPathId(&sendIgnoringAnswer, [&] { return Endpoints::rejectMessageRequest(id); });
}

QCoro::Task<std::vector<Deadline>> deadlines(std::optional<QString> personalState)
{
    // The personal state filter, when given, is always sent, even when empty.
    return itemsOf<Deadline>(Endpoints::deadlines(personalState));
}

QCoro::Task<Deadline> setDeadlineState(QString id, QString state)
{
    return withPathId(&answerOf<Deadline>, [&] { return Endpoints::setDeadlineState(id, state); });
}

QCoro::Task<Notebook> notebook(QString courseId)
{
    return withPathId(&answerOf<Notebook>, [&] { return Endpoints::notebook(courseId); });
}

QCoro::Task<Notebook> saveNotebook(QString courseId, QString html, qint64 expectedVersion)
{
    // Answers with the notebook as saved.
    return withPathId(&answerOf<Notebook>, [&] { return Endpoints::saveNotebook(courseId, html, expectedVersion); });
}

QCoro::Task<QByteArray> notebookPDF(QString courseId)
{
    // bytesOf as Send gives the PDF's raw bytes.
    return withPathId(&bytesOf, [&] { return Endpoints::notebookPDF(courseId); });
}

QCoro::Task<std::vector<SharedResource>> resources(std::optional<QString> search, std::optional<QString> category)
{
    return itemsOf<SharedResource>(Endpoints::resources(search, category));
}

QCoro::Task<SharedResource> completeResource(QString id, qint64 expectedSize)
{
    // Answers with the completed resource record.
    return withPathId(&answerOf<SharedResource>, [&] { return Endpoints::completeResource(id, expectedSize); });
}

QCoro::Task<ResourceDownload> resourceDownload(QString id)
{
    // Answers with a download record rather than the file's bytes.
    return withPathId(&answerOf<ResourceDownload>, [&] { return Endpoints::resourceDownload(id); });
}

QCoro::Task<PresignedUpload> presignUploads(QString purpose, std::vector<UploadFileBody> files)
{
    // Upload calls carry no id in their path and go straight to the client.
    return APIClient::shared().send<PresignedUpload>(Endpoints::presignUploads(purpose, files));
}

QCoro::Task<CompletedUploads> completeUploads(std::vector<QString> objectIds)
{
    return APIClient::shared().send<CompletedUploads>(Endpoints::completeUploads(objectIds));
}

QCoro::Task<SignedObject> signUploadedObject(QString objectKey)
{
    // Answers with the signed object for the key.
    return APIClient::shared().send<SignedObject>(Endpoints::signUploadedObject(objectKey));
}

} // namespace OrvaneAPI
