#pragma once

#include "model/CourseRecords.h"
#include "model/JSONValue.h"
#include "model/JsonCoding.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// One message of an agent thread; "user" marks the student's own. Identified by `id`.
struct AgentThreadMessage
{
    QString id;
    QString role;
    QString content;
    QString createdAt;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &AgentThreadMessage::id),
                          field("role", &AgentThreadMessage::role),
                          field("content", &AgentThreadMessage::content),
                          field("createdAt", &AgentThreadMessage::createdAt)};
    }
    ORVANE_RECORD_EQUALITY(AgentThreadMessage)
};

// One stage of a generation job. Identified by `id`.
struct AgentStage
{
    QString id;
    QString stageName;
    QString state;
    std::optional<JSONValue::Object> output;
    std::optional<QString> errorCode;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &AgentStage::id),
                          field("stageName", &AgentStage::stageName),
                          field("state", &AgentStage::state),
                          field("output", &AgentStage::output),
                          field("errorCode", &AgentStage::errorCode)};
    }
    ORVANE_RECORD_EQUALITY(AgentStage)
};

// One product of a generation job. Identified by `id`.
struct AgentArtifact
{
    QString id;
    QString artifactType; // "knowledge_outline", "visual_audit", "lesson_draft", ...
    QString title;
    QString state;
    // Any JSON value, null included; only a missing key fails. A lesson draft holds its lesson
    // under "content" in the wire form of LessonContent.
    JSONValue content;
    QString updatedAt;

    static JSONValue decodeContent(const Json *value);

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &AgentArtifact::id),
                          field("artifactType", &AgentArtifact::artifactType),
                          field("title", &AgentArtifact::title),
                          field("state", &AgentArtifact::state),
                          coding::custom("content", &AgentArtifact::content, &AgentArtifact::decodeContent,
                                         [](const JSONValue &v) { return std::optional<Json>(encodeJson(v)); }),
                          field("updatedAt", &AgentArtifact::updatedAt)};
    }
    ORVANE_RECORD_EQUALITY(AgentArtifact)
};

// One generation run with its stages and artifacts. Identified by `id`.
struct AgentJob
{
    QString id;
    QString state; // the first three of "queued", "running", "cancel_requested" count as running
    QString currentStage;
    qint64 progress = 0;
    std::optional<QString> errorCode;
    std::optional<QString> resultLessonId;
    QString approvalState;
    std::vector<AgentStage> stages;
    std::vector<AgentArtifact> artifacts;
    std::optional<JSONValue::Object> generationSpec;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &AgentJob::id),
                          field("state", &AgentJob::state),
                          field("currentStage", &AgentJob::currentStage),
                          field("progress", &AgentJob::progress),
                          field("errorCode", &AgentJob::errorCode),
                          field("resultLessonId", &AgentJob::resultLessonId),
                          field("approvalState", &AgentJob::approvalState),
                          field("stages", &AgentJob::stages),
                          field("artifacts", &AgentJob::artifacts),
                          field("generationSpec", &AgentJob::generationSpec)};
    }
    ORVANE_RECORD_EQUALITY(AgentJob)
};

// One conversation between the student and the agent about one courseware unit. Identified by `id`.
struct AgentThread
{
    QString id;
    QString logicalCoursewareId;
    QString mode; // "guided" or "standard"
    QString title;
    QString state;
    JSONValue::Object generationSpec; // required, may be empty; keys stay as the service wrote them
    std::vector<AgentThreadMessage> messages;
    LogicalCourseware courseware;
    std::optional<AgentJob> latestJob;
    std::optional<QString> streamUrl; // reported only; the event stream is opened by job id

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &AgentThread::id),
                          field("logicalCoursewareId", &AgentThread::logicalCoursewareId),
                          field("mode", &AgentThread::mode),
                          field("title", &AgentThread::title),
                          field("state", &AgentThread::state),
                          field("generationSpec", &AgentThread::generationSpec),
                          field("messages", &AgentThread::messages),
                          field("courseware", &AgentThread::courseware),
                          field("latestJob", &AgentThread::latestJob),
                          field("streamUrl", &AgentThread::streamUrl)};
    }
    ORVANE_RECORD_EQUALITY(AgentThread)
};

// One event of a job's live stream. Identified by `id`; every field is required.
struct AgentEvent
{
    QString id;
    qint64 sequence = 0;
    QString eventType;
    JSONValue::Object data; // "stage" and "message" are the entries the client reads
    QString createdAt;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &AgentEvent::id),
                          field("sequence", &AgentEvent::sequence),
                          field("eventType", &AgentEvent::eventType),
                          field("data", &AgentEvent::data),
                          field("createdAt", &AgentEvent::createdAt)};
    }
    ORVANE_RECORD_EQUALITY(AgentEvent)
};
