#pragma once

// The JSON bodies the client sends to the study service. Each is filled in for one call and
// encoded once: field names become snake_case keys, optional fields without a value are left out,
// keys inside maps and free-form values are written exactly as they are. Bodies are never read
// back from the service, so none is decoded or compared. Their wire form, with the encodeRecord
// instantiation of each body a call sends, is in RequestBodies.cpp.

#include "model/Coding.h"
#include "model/JSONValue.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace OrvaneAPI {

// The bytes of `body` for an Endpoint, or none when it holds a value JSON cannot carry (a
// non-finite free-form number). Such a request then goes without a body and so without a
// Content-Type; the failure is deliberately not reported.
template<class B> std::optional<QByteArray> encodeBody(const B &body)
{
    try {
        return encodeRecord(body);
    } catch (const coding::EncodingError &) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// Sign-in and account

struct SendCodeBody
{
    QString email;
};

struct VerifyCodeBody
{
    QString email;
    QString code;
    QString deviceName;
    QString clientType;
};

// Only the fields that hold a value change on the service.
struct ProfilePatch
{
    std::optional<QString> name;
    std::optional<QString> program;
    std::optional<QString> yearLabel;
    std::optional<QString> bio;
    std::optional<bool> onboardingCompleted;
};

struct IdentityUpdateBody
{
    QString name;
    std::optional<QString> avatarObjectId;
    bool markComplete = false;
};

struct PushDeviceBody
{
    QString deviceToken;
    QString environment;
    QString bundleId;
    QString installationId;
    QString appVersion;
    QString locale;
};

// ---------------------------------------------------------------------------------------------
// Moodle link

struct MoodleCredentials
{
    QString username;
    QString password;
};

struct MoodleConnectBody
{
    QString username;
    QString password;
    QString schedule;
    std::vector<QString> selectedCourseIds;
};

struct MoodleSelectionBody
{
    std::vector<QString> selectedCourseIds;
};

struct MoodleScheduleBody
{
    std::optional<QString> schedule;
    std::optional<bool> paused;
};

// ---------------------------------------------------------------------------------------------
// Lessons, review and course generation

struct QuizAttemptBody
{
    QString quizItemId;
    JSONValue answer;
    bool usedHint = false;
};

// `answer` is always written; a null answer goes out as JSON null.
struct SelfGradeBody
{
    QString knowledgePointId;
    QString quizItemId;
    JSONValue answer;
    bool usedHint = false;
    QString selfGrade;
};

struct AssistantBody
{
    QString message;
    std::optional<QString> lessonId;
    std::optional<QString> courseId;
    std::optional<QString> conversationId;
    std::optional<QString> selectedText;
};

struct CreateAgentThreadBody
{
    QString logicalCoursewareId;
    QString mode;
};

// The generation settings' keys are the service's own and go out unconverted.
struct AgentThreadMessageBody
{
    QString message;
    bool startGeneration = false;
    JSONValue::Object generationSpec;
};

// ---------------------------------------------------------------------------------------------
// Library

struct DeadlineStateBody
{
    QString personalState;
};

// `expectedVersion` is the version the edit started from; the service refuses a stale one.
struct NotebookBody
{
    QString contentHtml;
    qint64 expectedVersion = 0;
};

// A passage added to the end of a course's notebook, as HTML.
struct NotebookAppendBody
{
    QString html;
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
};

struct ResourceCompleteBody
{
    qint64 expectedSize = 0;
};

// ---------------------------------------------------------------------------------------------
// Uploads

struct UploadFileBody
{
    QString fileName;
    QString mimeType;
    qint64 sizeBytes = 0;
};

// `purpose` is one of "avatar", "community_image" or "note_image".
struct UploadPresignBody
{
    QString purpose;
    std::vector<UploadFileBody> files;
};

struct UploadCompleteBody
{
    std::vector<QString> objectIds;
};

struct ObjectSignBody
{
    QString objectKey;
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
};

// One uploaded post image as the compose sheet hands it on.
struct PostMediaBody
{
    QString id;
    std::optional<QString> motionId; // the moving part of a live photo
    QString alt;
};

// The free-form object a post carries for one image: "id", "alt", and "motion_id" only when the
// image has a motion id (an empty one included).
JSONValue mediaValue(const PostMediaBody &media);

struct MessageBody
{
    QString body;
};

struct MessageRequestBody
{
    QString recipientId;
    QString body;
};

// A read receipt: the messages up to and including this one are read.
struct ReadBody
{
    QString throughMessageId;
};

} // namespace OrvaneAPI
