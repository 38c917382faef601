#pragma once

// The service's request-and-answer calls. Each call is a pure builder in OrvaneAPI::Endpoints
// that turns its arguments into one Endpoint, plus the call of the same name that sends it
// through APIClient::shared() and hands back the decoded answer. Every failure (APIError,
// OperationCancelled) reaches the caller unchanged; nothing here catches, retries or shows.
//
// Ids and other texts that land in a path go in as one percent-encoded segment each; an empty
// one, "." or ".." can be no segment, so the builder throws APIError::server(0,
// "invalid_path_id") and the call's task fails with it before anything is sent.
// Coroutine parameters are taken by value: a task may outlive the caller's arguments.

#include "model/AccountRecords.h"
#include "model/AgentRecords.h"
#include "model/AssistantRecords.h"
#include "model/CommunityRecords.h"
#include "model/CourseRecords.h"
#include "model/DashboardRecord.h"
#include "model/DeadlineRecord.h"
#include "model/LessonRecords.h"
#include "model/LibraryRecords.h"
#include "model/MoodleRecords.h"
#include "model/ReviewRecords.h"
#include "network/APIClient.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace OrvaneAPI {

// The two request timeouts, in seconds: long calls wait for work the service does while the
// client waits (a Moodle login, starting an agent thread, finishing uploads).
inline constexpr double ordinaryTimeout = 30;
inline constexpr double longTimeout = 120;

namespace Endpoints {

// Sign-in, account, Moodle and notifications
Endpoint sendCode(const QString &email);
Endpoint verifyCode(const QString &email, const QString &code);
Endpoint testMoodle(const QString &username, const QString &password);
Endpoint connectMoodle(const MoodleConnectBody &body);
Endpoint syncMoodle();
Endpoint updateMoodleSelection(const std::vector<QString> &courseIds);
Endpoint updateMoodleSchedule(const std::optional<QString> &schedule, std::optional<bool> paused);
Endpoint markNotificationRead(const QString &id);
Endpoint dashboard();
Endpoint updateProfile(const ProfilePatch &patch);
Endpoint updateIdentity(const QString &name, const std::optional<QString> &avatarObjectId, bool markComplete);

// Courses, lessons and generation
Endpoint course(const QString &id);
Endpoint courseGenerationStatus(const QString &courseId);
Endpoint lesson(const QString &id);
Endpoint submitLessonQuiz(const QString &lessonId, const QString &quizItemId, qint64 answerIndex);
Endpoint assistantHistory(const std::optional<QString> &courseId);
Endpoint courses();
Endpoint logicalCoursewareList();
// The assistant's streamed answer (read through APIClient::stream, see OrvaneStreams.h).
Endpoint assistantChatStream(const AssistantBody &body);
Endpoint logicalCourseware(const QString &id);
Endpoint createAgentThread(const QString &logicalCoursewareId, const QString &mode);
Endpoint agentThread(const QString &id);
Endpoint cancelAgentJob(const QString &jobId);
Endpoint publishAgentJob(const QString &jobId);
Endpoint retryAgentJob(const QString &jobId);

// Library, community and messages
Endpoint feed(const QString &mode, qint64 limit);
Endpoint post(const QString &id);
Endpoint createPost(const QString &body, const std::optional<QString> &replyTo, const std::vector<PostMediaBody> &media);
Endpoint setInteraction(const QString &postId, const QString &kind, bool active);
Endpoint setFollow(const QString &userId, bool following);
Endpoint people(const std::optional<QString> &search);
Endpoint createMessageRequest(const QString &recipientId, const QString &body);
Endpoint acceptMessageRequest(const QString &id);
Endpoint rejectMessageRequest(const QString &id);
Endpoint deadlines(const std::optional<QString> &personalState);
Endpoint setDeadlineState(const QString &id, const QString &state);
Endpoint notebook(const QString &courseId);
Endpoint saveNotebook(const QString &courseId, const QString &html, qint64 expectedVersion);
Endpoint notebookPDF(const QString &courseId);
Endpoint resources(const std::optional<QString> &search, const std::optional<QString> &category);
Endpoint completeResource(const QString &id, qint64 expectedSize);
Endpoint resourceDownload(const QString &id);

// Uploads
Endpoint presignUploads(const QString &purpose, const std::vector<UploadFileBody> &files);
Endpoint completeUploads(const std::vector<QString> &objectIds);
Endpoint signUploadedObject(const QString &objectKey);

} // namespace Endpoints

// ---------------------------------------------------------------------------------------------
// Sign-in, account, Moodle and notifications

QCoro::Task<SendCodeResponse> sendCode(QString email);
QCoro::Task<AuthTokens> verifyCode(QString email, QString code);
QCoro::Task<MoodleTestResult> testMoodle(QString username, QString password);
QCoro::Task<MoodleConnection> connectMoodle(MoodleConnectBody body);
// Asks the service to start reading Moodle now; the answer is any object.
QCoro::Task<EmptyResponse> syncMoodle();
QCoro::Task<MoodleCourseCatalog> updateMoodleSelection(std::vector<QString> courseIds);
QCoro::Task<MoodleConnection> updateMoodleSchedule(std::optional<QString> schedule, std::optional<bool> paused);
QCoro::Task<OrvaneNotification> markNotificationRead(QString id);
// The student's day at a glance: what the home screen shows and the sidebar's badges count.
QCoro::Task<Dashboard> dashboard();
QCoro::Task<OrvaneUser> updateProfile(ProfilePatch patch);
QCoro::Task<OrvaneUser> updateIdentity(QString name, std::optional<QString> avatarObjectId, bool markComplete);

// ---------------------------------------------------------------------------------------------
// Courses, lessons and generation

QCoro::Task<Course> course(QString id);
QCoro::Task<CourseGenerationStatus> courseGenerationStatus(QString courseId);
QCoro::Task<Lesson> lesson(QString id);
// `answerIndex` is the chosen option as the caller counts it; it goes out as a JSON number.
QCoro::Task<AttemptResult> submitLessonQuiz(QString lessonId, QString quizItemId, qint64 answerIndex);
// No course id: the history across courses; an empty one is still sent.
QCoro::Task<AssistantHistory> assistantHistory(std::optional<QString> courseId);
// The student's courses and Teaching coursewares, each list in the service's order.
QCoro::Task<std::vector<Course>> courses();
QCoro::Task<std::vector<LogicalCourseware>> logicalCoursewareList();
QCoro::Task<LogicalCourseware> logicalCourseware(QString id);
QCoro::Task<AgentThread> createAgentThread(QString logicalCoursewareId, QString mode);
QCoro::Task<AgentThread> agentThread(QString id);
QCoro::Task<AgentJob> cancelAgentJob(QString jobId);
QCoro::Task<AgentJob> publishAgentJob(QString jobId);
QCoro::Task<AgentJob> retryAgentJob(QString jobId);

// ---------------------------------------------------------------------------------------------
// Library, community and messages

// `mode` is "recommended", "following" or "bookmarks".
QCoro::Task<std::vector<Post>> feed(QString mode, qint64 limit);
QCoro::Task<Post> post(QString id);
// Always public; a reply names the post in `replyTo`.
QCoro::Task<Post> createPost(QString body, std::optional<QString> replyTo, std::vector<PostMediaBody> media);
// `kind` is "likes", "bookmarks" or "reposts"; `active` false takes the mark away.
QCoro::Task<InteractionResult> setInteraction(QString postId, QString kind, bool active);
QCoro::Task<void> setFollow(QString userId, bool following);
// No search text, or an empty one, lists without a filter.
QCoro::Task<std::vector<CommunityPerson>> people(std::optional<QString> search);
QCoro::Task<void> createMessageRequest(QString recipientId, QString body);
QCoro::Task<void> acceptMessageRequest(QString id);
QCoro::Task<void> rejectMessageRequest(QString id);
// Any given state filters, the empty one included.
QCoro::Task<std::vector<Deadline>> deadlines(std::optional<QString> personalState);
QCoro::Task<Deadline> setDeadlineState(QString id, QString state);
QCoro::Task<Notebook> notebook(QString courseId);
QCoro::Task<Notebook> saveNotebook(QString courseId, QString html, qint64 expectedVersion);
// The answer's bytes as they came; nothing checks that they are a PDF.
QCoro::Task<QByteArray> notebookPDF(QString courseId);
// Empty texts filter nothing.
QCoro::Task<std::vector<SharedResource>> resources(std::optional<QString> search, std::optional<QString> category);
QCoro::Task<SharedResource> completeResource(QString id, qint64 expectedSize);
QCoro::Task<ResourceDownload> resourceDownload(QString id);

// ---------------------------------------------------------------------------------------------
// Uploads: presign, then put the bytes elsewhere, then complete; sign only for an image that
// must show at once.

QCoro::Task<PresignedUpload> presignUploads(QString purpose, std::vector<UploadFileBody> files);
QCoro::Task<CompletedUploads> completeUploads(std::vector<QString> objectIds);
QCoro::Task<SignedObject> signUploadedObject(QString objectKey);

} // namespace OrvaneAPI
