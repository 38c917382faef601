#pragma once

// The JSON bodies the client sends to the study service. Each is filled in for one call and
// encoded once: field names become snake_case keys, optional fields without a value are left out,
// keys inside maps and free-form values are written exactly as they are. Bodies are never read
// back from the service, so none is decoded or compared.

#include "model/JSONValue.h"
#include "model/JsonCoding.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace OrvaneAPI {

// The bytes of `body` for an Endpoint, or none when it holds a value JSON cannot carry (a
// non-finite free-form number). Such a request then goes without a body and so without a
// Content-Type; the failure is deliberately not reported.
template<class B>
std::optional<QByteArray> encodeBody(const B &body)
{
    try {
        return encodeJsonBytes(body);
    } catch (const coding::EncodingError &) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// Sign-in and account

struct SendCodeBody
{
    QString email;

    static constexpr auto jsonFields() { return std::tuple{coding::field("email", &SendCodeBody::email)}; }
};

struct VerifyCodeBody
{
    QString email;
    QString code;
    QString deviceName;
    QString clientType;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("email", &VerifyCodeBody::email),
                          field("code", &VerifyCodeBody::code),
                          field("deviceName", &VerifyCodeBody::deviceName),
                          field("clientType", &VerifyCodeBody::clientType)};
    }
};

// Only the fields that hold a value change on the service.
struct ProfilePatch
{
    std::optional<QString> name;
    std::optional<QString> program;
    std::optional<QString> yearLabel;
    std::optional<QString> bio;
    std::optional<bool> onboardingCompleted;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("name", &ProfilePatch::name),
                          field("program", &ProfilePatch::program),
                          field("yearLabel", &ProfilePatch::yearLabel),
                          field("bio", &ProfilePatch::bio),
                          field("onboardingCompleted", &ProfilePatch::onboardingCompleted)};
    }
};

struct IdentityUpdateBody
{
    QString name;
    std::optional<QString> avatarObjectId;
    bool markComplete = false;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("name", &IdentityUpdateBody::name),
                          field("avatarObjectId", &IdentityUpdateBody::avatarObjectId),
                          field("markComplete", &IdentityUpdateBody::markComplete)};
    }
};

struct PushDeviceBody
{
    QString deviceToken;
    QString environment;
    QString bundleId;
    QString installationId;
    QString appVersion;
    QString locale;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("deviceToken", &PushDeviceBody::deviceToken),
                          field("environment", &PushDeviceBody::environment),
                          field("bundleId", &PushDeviceBody::bundleId),
                          field("installationId", &PushDeviceBody::installationId),
                          field("appVersion", &PushDeviceBody::appVersion),
                          field("locale", &PushDeviceBody::locale)};
    }
};

// ---------------------------------------------------------------------------------------------
// Moodle link

struct MoodleCredentials
{
    QString username;
    QString password;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("username", &MoodleCredentials::username),
                          field("password", &MoodleCredentials::password)};
    }
};

struct MoodleConnectBody
{
    QString username;
    QString password;
    QString schedule;
    std::vector<QString> selectedCourseIds;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("username", &MoodleConnectBody::username),
                          field("password", &MoodleConnectBody::password),
                          field("schedule", &MoodleConnectBody::schedule),
                          field("selectedCourseIds", &MoodleConnectBody::selectedCourseIds)};
    }
};

struct MoodleSelectionBody
{
    std::vector<QString> selectedCourseIds;

    static constexpr auto jsonFields()
    {
        return std::tuple{coding::field("selectedCourseIds", &MoodleSelectionBody::selectedCourseIds)};
    }
};

struct MoodleScheduleBody
{
    std::optional<QString> schedule;
    std::optional<bool> paused;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("schedule", &MoodleScheduleBody::schedule), field("paused", &MoodleScheduleBody::paused)};
    }
};

// ---------------------------------------------------------------------------------------------
// Lessons, review and course generation

struct QuizAttemptBody
{
    QString quizItemId;
    JSONValue answer;
    bool usedHint = false;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("quizItemId", &QuizAttemptBody::quizItemId),
                          field("answer", &QuizAttemptBody::answer),
                          field("usedHint", &QuizAttemptBody::usedHint)};
    }
};

// `answer` is always written; a null answer goes out as JSON null.
struct SelfGradeBody
{
    QString knowledgePointId;
    QString quizItemId;
    JSONValue answer;
    bool usedHint = false;
    QString selfGrade;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("knowledgePointId", &SelfGradeBody::knowledgePointId),
                          field("quizItemId", &SelfGradeBody::quizItemId),
                          field("answer", &SelfGradeBody::answer),
                          field("usedHint", &SelfGradeBody::usedHint),
                          field("selfGrade", &SelfGradeBody::selfGrade)};
    }
};

struct AssistantBody
{
    QString message;
    std::optional<QString> lessonId;
    std::optional<QString> courseId;
    std::optional<QString> conversationId;
    std::optional<QString> selectedText;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("message", &AssistantBody::message),
                          field("lessonId", &AssistantBody::lessonId),
                          field("courseId", &AssistantBody::courseId),
                          field("conversationId", &AssistantBody::conversationId),
                          field("selectedText", &AssistantBody::selectedText)};
    }
};

struct CreateAgentThreadBody
{
    QString logicalCoursewareId;
    QString mode;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("logicalCoursewareId", &CreateAgentThreadBody::logicalCoursewareId),
                          field("mode", &CreateAgentThreadBody::mode)};
    }
};

// The generation settings' keys are the service's own and go out unconverted.
struct AgentThreadMessageBody
{
    QString message;
    bool startGeneration = false;
    JSONValue::Object generationSpec;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("message", &AgentThreadMessageBody::message),
                          field("startGeneration", &AgentThreadMessageBody::startGeneration),
                          field("generationSpec", &AgentThreadMessageBody::generationSpec)};
    }
};

// ---------------------------------------------------------------------------------------------
// Library

struct DeadlineStateBody
{
    QString personalState;

    static constexpr auto jsonFields() { return std::tuple{coding::field("personalState", &DeadlineStateBody::personalState)}; }
};

// `expectedVersion` is the version the edit started from; the service refuses a stale one.
struct NotebookBody
{
    QString contentHtml;
    qint64 expectedVersion = 0;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("contentHtml", &NotebookBody::contentHtml),
                          field("expectedVersion", &NotebookBody::expectedVersion)};
    }
};

struct ResourceBody
{
    QString title;
    QString description;
    QString category;
    std::optional<QString> courseId;
    QString fileName;
    QString mimeType;
    qint64 sizeBytes = 0;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("title", &ResourceBody::title),
                          field("description", &ResourceBody::description),
                          field("category", &ResourceBody::category),
                          field("courseId", &ResourceBody::courseId),
                          field("fileName", &ResourceBody::fileName),
                          field("mimeType", &ResourceBody::mimeType),
                          field("sizeBytes", &ResourceBody::sizeBytes)};
    }
};

struct ResourceCompleteBody
{
    qint64 expectedSize = 0;

    static constexpr auto jsonFields() { return std::tuple{coding::field("expectedSize", &ResourceCompleteBody::expectedSize)}; }
};

// ---------------------------------------------------------------------------------------------
// Uploads

struct UploadFileBody
{
    QString fileName;
    QString mimeType;
    qint64 sizeBytes = 0;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("fileName", &UploadFileBody::fileName),
                          field("mimeType", &UploadFileBody::mimeType),
                          field("sizeBytes", &UploadFileBody::sizeBytes)};
    }
};

// `purpose` is one of "avatar", "community_image" or "note_image".
struct UploadPresignBody
{
    QString purpose;
    std::vector<UploadFileBody> files;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("purpose", &UploadPresignBody::purpose), field("files", &UploadPresignBody::files)};
    }
};

struct UploadCompleteBody
{
    std::vector<QString> objectIds;

    static constexpr auto jsonFields() { return std::tuple{coding::field("objectIds", &UploadCompleteBody::objectIds)}; }
};

struct ObjectSignBody
{
    QString objectKey;

    static constexpr auto jsonFields() { return std::tuple{coding::field("objectKey", &ObjectSignBody::objectKey)}; }
};

// ---------------------------------------------------------------------------------------------
// Community and direct messages

// Media go out as free-form objects so that only the keys an image really has are written
// (see OrvaneAPI::mediaValue).
struct CreatePostBody
{
    QString body;
    QString visibility;
    std::optional<QString> replyToId;
    std::vector<JSONValue> media;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("body", &CreatePostBody::body),
                          field("visibility", &CreatePostBody::visibility),
                          field("replyToId", &CreatePostBody::replyToId),
                          field("media", &CreatePostBody::media)};
    }
};

// One uploaded post image as the compose sheet hands it on.
struct PostMediaBody
{
    QString id;
    std::optional<QString> motionId; // the moving part of a live photo
    QString alt;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &PostMediaBody::id),
                          field("motionId", &PostMediaBody::motionId),
                          field("alt", &PostMediaBody::alt)};
    }
};

// The free-form object a post carries for one image: "id", "alt", and "motion_id" only when the
// image has a motion id (an empty one included).
JSONValue mediaValue(const PostMediaBody &media);

struct MessageBody
{
    QString body;

    static constexpr auto jsonFields() { return std::tuple{coding::field("body", &MessageBody::body)}; }
};

struct MessageRequestBody
{
    QString recipientId;
    QString body;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("recipientId", &MessageRequestBody::recipientId),
                          field("body", &MessageRequestBody::body)};
    }
};

} // namespace OrvaneAPI
