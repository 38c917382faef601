/*
 * Turns the request bodies into their wire form. Each body has a RecordFields specialization, a
 * tuple pairing every JSON key with the member it is read from, and a ValueCoder derived from
 * RecordEncoder for that body. The ORVANE_ENCODABLE list at the end is applied to the bodies
 * themselves. mediaValue builds one post media entry by hand, with its own key spelling.
 */
#include "network/RequestBodies.h"

#include "model/CodingInstantiation.h"

namespace OrvaneAPI {

// Writes "id" and "alt" always and "motion_id" only when motionId holds a value, so an entry with
// id "m1", alt "" and no motion gives an object with just those two keys.
JSONValue mediaValue(const PostMediaBody &media)
{
    JSONValue::Object object;
    object.emplace(QStringLiteral("id"), JSONValue(media.id));
    object.emplace(QStringLiteral("alt"), JSONValue(media.alt));
    // This key is snake_case, while the PostMediaBody coder below writes "motionId": the two
    // encodings of the same struct do not agree on that name.
    if (media.motionId)
        object.emplace(QStringLiteral("motion_id"), JSONValue(*media.motionId));
    return JSONValue(std::move(object));
}

} // namespace OrvaneAPI

// ---------------------------------------------------------------------------------------------
// Wire form. A body's coder is used in this file only: the calls reach it through encodeRecord.

namespace coding {

// Each field() pairs a wire key with a member pointer, so a SendCodeBody whose email is "x"
// encodes as {"email":"x"}. Members can be renamed freely; the quoted keys are what the service
// receives.
template<> struct RecordFields<OrvaneAPI::SendCodeBody>
{
    using SendCodeBody = OrvaneAPI::SendCodeBody;

    static constexpr auto jsonFields() { return std::tuple{field("email", &SendCodeBody::email)}; }
};
// The coder comes from RecordEncoder over the same body, as it does for every body in this file.
template<> struct ValueCoder<OrvaneAPI::SendCodeBody> : RecordEncoder<OrvaneAPI::SendCodeBody>
{};

template<> struct RecordFields<OrvaneAPI::VerifyCodeBody>
{
    using VerifyCodeBody = OrvaneAPI::VerifyCodeBody;

    static constexpr auto jsonFields()
    {
        // Verifying sends the device name and client type alongside the email and code, in one
        // flat object.
        return std::tuple{field("email", &VerifyCodeBody::email), field("code", &VerifyCodeBody::code),
                          field("deviceName", &VerifyCodeBody::deviceName),
                          field("clientType", &VerifyCodeBody::clientType)};
    }
};
template<> struct ValueCoder<OrvaneAPI::VerifyCodeBody> : RecordEncoder<OrvaneAPI::VerifyCodeBody>
{};

template<> struct RecordFields<OrvaneAPI::ProfilePatch>
{
    using ProfilePatch = OrvaneAPI::ProfilePatch;

    static constexpr auto jsonFields()
    {
        // These five keys are all that a PATCH to "me" can carry, onboardingCompleted among them,
        // next to the profile's text fields.
        return std::tuple{field("name", &ProfilePatch::name), field("program", &ProfilePatch::program),
                          field("yearLabel", &ProfilePatch::yearLabel), field("bio", &ProfilePatch::bio),
                          field("onboardingCompleted", &ProfilePatch::onboardingCompleted)};
    }
};
template<> struct ValueCoder<OrvaneAPI::ProfilePatch> : RecordEncoder<OrvaneAPI::ProfilePatch>
{};

template<> struct RecordFields<OrvaneAPI::IdentityUpdateBody>
{
    using IdentityUpdateBody = OrvaneAPI::IdentityUpdateBody;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("name", &IdentityUpdateBody::name),
                          field("avatarObjectId", &IdentityUpdateBody::avatarObjectId),
                          field("markComplete", &IdentityUpdateBody::markComplete)};
    }
};
template<> struct ValueCoder<OrvaneAPI::IdentityUpdateBody> : RecordEncoder<OrvaneAPI::IdentityUpdateBody>
{};

template<> struct RecordFields<OrvaneAPI::PushDeviceBody>
{
    using PushDeviceBody = OrvaneAPI::PushDeviceBody;

    static constexpr auto jsonFields()
    {
        // registerDevice fills all six: environment is always "production", bundleId is the fixed
        // application id, installationId is the stored UUID, appVersion looks like "2.1 (57)" and
        // locale comes from QLocale::system().name(), such as "en_US".
        return std::tuple{field("deviceToken", &PushDeviceBody::deviceToken),
                          field("environment", &PushDeviceBody::environment),
                          field("bundleId", &PushDeviceBody::bundleId),
                          field("installationId", &PushDeviceBody::installationId),
                          field("appVersion", &PushDeviceBody::appVersion),
                          field("locale", &PushDeviceBody::locale)};
    }
};
template<> struct ValueCoder<OrvaneAPI::PushDeviceBody> : RecordEncoder<OrvaneAPI::PushDeviceBody>
{};

template<> struct RecordFields<OrvaneAPI::MoodleCredentials>
{
    using MoodleCredentials = OrvaneAPI::MoodleCredentials;

    static constexpr auto jsonFields()
    {
        // Username and password alone, under the same keys that MoodleConnectBody uses.
        return std::tuple{field("username", &MoodleCredentials::username),
                          field("password", &MoodleCredentials::password)};
    }
};
template<> struct ValueCoder<OrvaneAPI::MoodleCredentials> : RecordEncoder<OrvaneAPI::MoodleCredentials>
{};

template<> struct RecordFields<OrvaneAPI::MoodleConnectBody>
{
    using MoodleConnectBody = OrvaneAPI::MoodleConnectBody;

    static constexpr auto jsonFields()
    {
        // Connecting repeats the credential keys and adds schedule and selectedCourseIds, so one
        // request carries the login, the schedule and the course selection.
        return std::tuple{field("username", &MoodleConnectBody::username),
                          field("password", &MoodleConnectBody::password),
                          field("schedule", &MoodleConnectBody::schedule),
                          field("selectedCourseIds", &MoodleConnectBody::selectedCourseIds)};
    }
};
template<> struct ValueCoder<OrvaneAPI::MoodleConnectBody> : RecordEncoder<OrvaneAPI::MoodleConnectBody>
{};

template<> struct RecordFields<OrvaneAPI::MoodleSelectionBody>
{
    using MoodleSelectionBody = OrvaneAPI::MoodleSelectionBody;

    static constexpr auto jsonFields()
    {
        // The same "selectedCourseIds" key as in MoodleConnectBody, here sent on its own to change
        // the selection.
        return std::tuple{field("selectedCourseIds", &MoodleSelectionBody::selectedCourseIds)};
    }
};
template<> struct ValueCoder<OrvaneAPI::MoodleSelectionBody> : RecordEncoder<OrvaneAPI::MoodleSelectionBody>
{};

template<> struct RecordFields<OrvaneAPI::MoodleScheduleBody>
{
    using MoodleScheduleBody = OrvaneAPI::MoodleScheduleBody;

    static constexpr auto jsonFields()
    {
        // Only these two keys: a schedule change does not resend the credentials or the course
        // selection.
        return std::tuple{field("schedule", &MoodleScheduleBody::schedule),
                          field("paused", &MoodleScheduleBody::paused)};
    }
};
template<> struct ValueCoder<OrvaneAPI::MoodleScheduleBody> : RecordEncoder<OrvaneAPI::MoodleScheduleBody>
{};

template<> struct RecordFields<OrvaneAPI::QuizAttemptBody>
{
    using QuizAttemptBody = OrvaneAPI::QuizAttemptBody;

    static constexpr auto jsonFields()
    {
        // One answer to one quiz item, together with whether a hint was used.
        return std::tuple{field("quizItemId", &QuizAttemptBody::quizItemId), field("answer", &QuizAttemptBody::answer),
                          field("usedHint", &QuizAttemptBody::usedHint)};
    }
};
template<> struct ValueCoder<OrvaneAPI::QuizAttemptBody> : RecordEncoder<OrvaneAPI::QuizAttemptBody>
{};

template<> struct RecordFields<OrvaneAPI::SelfGradeBody>
{
    using SelfGradeBody = OrvaneAPI::SelfGradeBody;

    static constexpr auto jsonFields()
    {
        // Repeats the three quiz-attempt keys and adds knowledgePointId and selfGrade, so the
        // attempt is carried inside the self-grade body.
        return std::tuple{field("knowledgePointId", &SelfGradeBody::knowledgePointId),
                          field("quizItemId", &SelfGradeBody::quizItemId), field("answer", &SelfGradeBody::answer),
                          field("usedHint", &SelfGradeBody::usedHint), field("selfGrade", &SelfGradeBody::selfGrade)};
    }
};
template<> struct ValueCoder<OrvaneAPI::SelfGradeBody> : RecordEncoder<OrvaneAPI::SelfGradeBody>
{};

template<> struct RecordFields<OrvaneAPI::AssistantBody>
{
    using AssistantBody = OrvaneAPI::AssistantBody;

    static constexpr auto jsonFields()
    {
        // streamAssistant fills this from its arguments: message always, and lessonId, courseId,
        // conversationId and selectedText from its optional parameters.
        return std::tuple{field("message", &AssistantBody::message), field("lessonId", &AssistantBody::lessonId),
                          field("courseId", &AssistantBody::courseId),
                          field("conversationId", &AssistantBody::conversationId),
                          field("selectedText", &AssistantBody::selectedText)};
    }
};
template<> struct ValueCoder<OrvaneAPI::AssistantBody> : RecordEncoder<OrvaneAPI::AssistantBody>
{};

template<> struct RecordFields<OrvaneAPI::CreateAgentThreadBody>
{
    using CreateAgentThreadBody = OrvaneAPI::CreateAgentThreadBody;

    static constexpr auto jsonFields()
    {
        // Two keys: the courseware id and the mode of the new thread.
        return std::tuple{field("logicalCoursewareId", &CreateAgentThreadBody::logicalCoursewareId),
                          field("mode", &CreateAgentThreadBody::mode)};
    }
};
template<> struct ValueCoder<OrvaneAPI::CreateAgentThreadBody> : RecordEncoder<OrvaneAPI::CreateAgentThreadBody>
{};

template<> struct RecordFields<OrvaneAPI::AgentThreadMessageBody>
{
    using AgentThreadMessageBody = OrvaneAPI::AgentThreadMessageBody;

    static constexpr auto jsonFields()
    {
        // A thread message can also ask for a generation to start, with its spec, in the same
        // request.
        return std::tuple{field("message", &AgentThreadMessageBody::message),
                          field("startGeneration", &AgentThreadMessageBody::startGeneration),
                          field("generationSpec", &AgentThreadMessageBody::generationSpec)};
    }
};
template<> struct ValueCoder<OrvaneAPI::AgentThreadMessageBody> : RecordEncoder<OrvaneAPI::AgentThreadMessageBody>
{};

template<> struct RecordFields<OrvaneAPI::DeadlineStateBody>
{
    using DeadlineStateBody = OrvaneAPI::DeadlineStateBody;

    // setDeadlineState sends this, so the state "done" becomes {"personalState":"done"}; the list
    // filter spells the same idea "personal_state", as a query key.
    static constexpr auto jsonFields() { return std::tuple{field("personalState", &DeadlineStateBody::personalState)}; }
};
template<> struct ValueCoder<OrvaneAPI::DeadlineStateBody> : RecordEncoder<OrvaneAPI::DeadlineStateBody>
{};

template<> struct RecordFields<OrvaneAPI::NotebookBody>
{
    using NotebookBody = OrvaneAPI::NotebookBody;

    static constexpr auto jsonFields()
    {
        // The full HTML under contentHtml travels together with expectedVersion.
        return std::tuple{field("contentHtml", &NotebookBody::contentHtml),
                          field("expectedVersion", &NotebookBody::expectedVersion)};
    }
};
template<> struct ValueCoder<OrvaneAPI::NotebookBody> : RecordEncoder<OrvaneAPI::NotebookBody>
{};

template<> struct RecordFields<OrvaneAPI::NotebookAppendBody>
{
    using NotebookAppendBody = OrvaneAPI::NotebookAppendBody;

    // Appending sends only the HTML fragment under "html", not the "contentHtml" key that a full
    // save uses.
    static constexpr auto jsonFields() { return std::tuple{field("html", &NotebookAppendBody::html)}; }
};
template<> struct ValueCoder<OrvaneAPI::NotebookAppendBody> : RecordEncoder<OrvaneAPI::NotebookAppendBody>
{};

template<> struct RecordFields<OrvaneAPI::ResourceBody>
{
    using ResourceBody = OrvaneAPI::ResourceBody;

    static constexpr auto jsonFields()
    {
        // Seven keys describe a resource and its file: title, description, category, course, file
        // name, MIME type and size in bytes.
        return std::tuple{field("title", &ResourceBody::title),        field("description", &ResourceBody::description),
                          field("category", &ResourceBody::category),  field("courseId", &ResourceBody::courseId),
                          field("fileName", &ResourceBody::fileName),  field("mimeType", &ResourceBody::mimeType),
                          field("sizeBytes", &ResourceBody::sizeBytes)};
    }
};
template<> struct ValueCoder<OrvaneAPI::ResourceBody> : RecordEncoder<OrvaneAPI::ResourceBody>
{};

template<> struct RecordFields<OrvaneAPI::ResourceCompleteBody>
{
    using ResourceCompleteBody = OrvaneAPI::ResourceCompleteBody;

    static constexpr auto jsonFields()
    {
        // completeResource sends its expectedSize here as the only key; the resource id goes in
        // the path.
        return std::tuple{field("expectedSize", &ResourceCompleteBody::expectedSize)};
    }
};
template<> struct ValueCoder<OrvaneAPI::ResourceCompleteBody> : RecordEncoder<OrvaneAPI::ResourceCompleteBody>
{};

template<> struct RecordFields<OrvaneAPI::UploadFileBody>
{
    using UploadFileBody = OrvaneAPI::UploadFileBody;

    static constexpr auto jsonFields()
    {
        // One file of a presign request, written as an element of UploadPresignBody's files.
        return std::tuple{field("fileName", &UploadFileBody::fileName), field("mimeType", &UploadFileBody::mimeType),
                          field("sizeBytes", &UploadFileBody::sizeBytes)};
    }
};
template<> struct ValueCoder<OrvaneAPI::UploadFileBody> : RecordEncoder<OrvaneAPI::UploadFileBody>
{};

template<> struct RecordFields<OrvaneAPI::UploadPresignBody>
{
    using UploadPresignBody = OrvaneAPI::UploadPresignBody;

    static constexpr auto jsonFields()
    {
        // presignUploads passes its purpose and file list straight through, with each file encoded
        // by the UploadFileBody coder above.
        return std::tuple{field("purpose", &UploadPresignBody::purpose), field("files", &UploadPresignBody::files)};
    }
};
template<> struct ValueCoder<OrvaneAPI::UploadPresignBody> : RecordEncoder<OrvaneAPI::UploadPresignBody>
{};

template<> struct RecordFields<OrvaneAPI::UploadCompleteBody>
{
    using UploadCompleteBody = OrvaneAPI::UploadCompleteBody;

    // completeUploads sends the ids it is given, under the single "objectIds" key.
    static constexpr auto jsonFields() { return std::tuple{field("objectIds", &UploadCompleteBody::objectIds)}; }
};
template<> struct ValueCoder<OrvaneAPI::UploadCompleteBody> : RecordEncoder<OrvaneAPI::UploadCompleteBody>
{};

template<> struct RecordFields<OrvaneAPI::ObjectSignBody>
{
    using ObjectSignBody = OrvaneAPI::ObjectSignBody;

    // signUploadedObject sends the one object key it is given.
    static constexpr auto jsonFields() { return std::tuple{field("objectKey", &ObjectSignBody::objectKey)}; }
};
template<> struct ValueCoder<OrvaneAPI::ObjectSignBody> : RecordEncoder<OrvaneAPI::ObjectSignBody>
{};

template<> struct RecordFields<OrvaneAPI::CreatePostBody>
{
    using CreatePostBody = OrvaneAPI::CreatePostBody;

    static constexpr auto jsonFields()
    {
        // A post's text, its visibility, the id it replies to and its media list, all in one flat
        // object.
        return std::tuple{field("body", &CreatePostBody::body), field("visibility", &CreatePostBody::visibility),
                          field("replyToId", &CreatePostBody::replyToId), field("media", &CreatePostBody::media)};
    }
};
template<> struct ValueCoder<OrvaneAPI::CreatePostBody> : RecordEncoder<OrvaneAPI::CreatePostBody>
{};

template<> struct RecordFields<OrvaneAPI::PostMediaBody>
{
    using PostMediaBody = OrvaneAPI::PostMediaBody;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &PostMediaBody::id), field("motionId", &PostMediaBody::motionId),
                          field("alt", &PostMediaBody::alt)};
    }
};
template<> struct ValueCoder<OrvaneAPI::PostMediaBody> : RecordEncoder<OrvaneAPI::PostMediaBody>
{};

template<> struct RecordFields<OrvaneAPI::MessageBody>
{
    using MessageBody = OrvaneAPI::MessageBody;

    // A message's text under "body", the same key that CreatePostBody and MessageRequestBody use
    // for their text.
    static constexpr auto jsonFields() { return std::tuple{field("body", &MessageBody::body)}; }
};
template<> struct ValueCoder<OrvaneAPI::MessageBody> : RecordEncoder<OrvaneAPI::MessageBody>
{};

template<> struct RecordFields<OrvaneAPI::MessageRequestBody>
{
    using MessageRequestBody = OrvaneAPI::MessageRequestBody;

    static constexpr auto jsonFields()
    {
        // createMessageRequest sends this; the recipient goes in the body, not in the path.
        return std::tuple{field("recipientId", &MessageRequestBody::recipientId),
                          field("body", &MessageRequestBody::body)};
    }
};
template<> struct ValueCoder<OrvaneAPI::MessageRequestBody> : RecordEncoder<OrvaneAPI::MessageRequestBody>
{};

template<> struct RecordFields<OrvaneAPI::ReadBody>
{
    // One key, throughMessageId; unlike the others, the member is named in full rather than
    // through a local alias.
    static constexpr auto jsonFields()
    {
        return std::tuple{field("throughMessageId", &OrvaneAPI::ReadBody::throughMessageId)};
    }
};
template<> struct ValueCoder<OrvaneAPI::ReadBody> : RecordEncoder<OrvaneAPI::ReadBody>
{};

} // namespace coding

// Every body coded above has a line here except UploadFileBody.
ORVANE_ENCODABLE(OrvaneAPI::SendCodeBody)
ORVANE_ENCODABLE(OrvaneAPI::VerifyCodeBody)
ORVANE_ENCODABLE(OrvaneAPI::ProfilePatch)
ORVANE_ENCODABLE(OrvaneAPI::IdentityUpdateBody)
ORVANE_ENCODABLE(OrvaneAPI::PushDeviceBody)
ORVANE_ENCODABLE(OrvaneAPI::MoodleCredentials)
ORVANE_ENCODABLE(OrvaneAPI::MoodleConnectBody)
ORVANE_ENCODABLE(OrvaneAPI::MoodleSelectionBody)
ORVANE_ENCODABLE(OrvaneAPI::MoodleScheduleBody)
ORVANE_ENCODABLE(OrvaneAPI::QuizAttemptBody)
ORVANE_ENCODABLE(OrvaneAPI::SelfGradeBody)
ORVANE_ENCODABLE(OrvaneAPI::AssistantBody)
ORVANE_ENCODABLE(OrvaneAPI::CreateAgentThreadBody)
ORVANE_ENCODABLE(OrvaneAPI::AgentThreadMessageBody)
ORVANE_ENCODABLE(OrvaneAPI::DeadlineStateBody)
ORVANE_ENCODABLE(OrvaneAPI::NotebookBody)
ORVANE_ENCODABLE(OrvaneAPI::NotebookAppendBody)
ORVANE_ENCODABLE(OrvaneAPI::ResourceBody)
ORVANE_ENCODABLE(OrvaneAPI::ResourceCompleteBody)
ORVANE_ENCODABLE(OrvaneAPI::UploadPresignBody)
ORVANE_ENCODABLE(OrvaneAPI::UploadCompleteBody)
ORVANE_ENCODABLE(OrvaneAPI::ObjectSignBody)
ORVANE_ENCODABLE(OrvaneAPI::CreatePostBody)
ORVANE_ENCODABLE(OrvaneAPI::PostMediaBody)
ORVANE_ENCODABLE(OrvaneAPI::MessageBody)
ORVANE_ENCODABLE(OrvaneAPI::MessageRequestBody)
ORVANE_ENCODABLE(OrvaneAPI::ReadBody)
