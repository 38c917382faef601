#pragma once

#include "model/CourseRecords.h"
#include "model/JSONValue.h"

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

    friend bool operator==(const AgentThreadMessage &, const AgentThreadMessage &);
};

// One stage of a generation job. Identified by `id`.
struct AgentStage
{
    QString id;
    QString stageName;
    QString state;
    std::optional<JSONValue::Object> output;
    std::optional<QString> errorCode;

    friend bool operator==(const AgentStage &, const AgentStage &);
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

    friend bool operator==(const AgentArtifact &, const AgentArtifact &);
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

    friend bool operator==(const AgentJob &, const AgentJob &);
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

    friend bool operator==(const AgentThread &, const AgentThread &);
};

// One event of a job's live stream. Identified by `id`; every field is required.
struct AgentEvent
{
    QString id;
    qint64 sequence = 0;
    QString eventType;
    JSONValue::Object data; // "stage" and "message" are the entries the client reads
    QString createdAt;

    friend bool operator==(const AgentEvent &, const AgentEvent &);
};
