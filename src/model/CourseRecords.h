#pragma once

#include "model/JsonCoding.h"
#include "model/LessonRecords.h"

#include <QString>

#include <optional>
#include <vector>

// One course as the course list, the course page and the home dashboard show it. Identified by `id`.
struct Course
{
    // The course's next deadline in brief; carries an `id` but is not identified by it.
    struct DeadlineStub
    {
        QString id;
        QString title;
        std::optional<QString> dueAt;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &DeadlineStub::id),
                              field("title", &DeadlineStub::title),
                              field("dueAt", &DeadlineStub::dueAt)};
        }
        ORVANE_RECORD_EQUALITY(DeadlineStub)
    };

    QString id;
    QString name;
    QString code;
    std::optional<QString> term;
    std::optional<QString> description;
    std::optional<QString> coverGradient;
    qint64 progress = 0; // percent
    std::optional<qint64> mastery;
    std::optional<qint64> lessonsCount;
    std::optional<qint64> pendingCount;
    std::optional<QString> lastSyncAt;
    // Missing means "healthy"; "running", "queued" and "syncing" mean a sync is under way; any
    // other text means the last sync failed.
    std::optional<QString> syncStatus;
    std::optional<DeadlineStub> nextDeadline;
    std::optional<std::vector<Lesson>> lessons;
    std::optional<qint64> knowledgePointCount;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &Course::id),
                          field("name", &Course::name),
                          field("code", &Course::code),
                          field("term", &Course::term),
                          field("description", &Course::description),
                          field("coverGradient", &Course::coverGradient),
                          field("progress", &Course::progress),
                          field("mastery", &Course::mastery),
                          field("lessonsCount", &Course::lessonsCount),
                          field("pendingCount", &Course::pendingCount),
                          field("lastSyncAt", &Course::lastSyncAt),
                          field("syncStatus", &Course::syncStatus),
                          field("nextDeadline", &Course::nextDeadline),
                          field("lessons", &Course::lessons),
                          field("knowledgePointCount", &Course::knowledgePointCount)};
    }
    ORVANE_RECORD_EQUALITY(Course)
};

// The lesson-generation counters of one course. No identity.
struct CourseGenerationStatus
{
    // The item being generated now; carries an `id` but is not identified by it.
    struct Current
    {
        QString id;
        QString state;
        QString currentStage;
        qint64 progress = 0;
        std::optional<QString> errorCode;
        QString title;
        std::optional<QString> updatedAt;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &Current::id),
                              field("state", &Current::state),
                              field("currentStage", &Current::currentStage),
                              field("progress", &Current::progress),
                              field("errorCode", &Current::errorCode),
                              field("title", &Current::title),
                              field("updatedAt", &Current::updatedAt)};
        }
        ORVANE_RECORD_EQUALITY(Current)
    };

    QString state; // "queued", "running", "awaiting_approval" or "idle"
    qint64 total = 0;
    qint64 published = 0;
    qint64 remaining = 0;
    qint64 queued = 0;
    qint64 running = 0;
    std::optional<qint64> awaitingApproval; // the one counter older services leave out
    qint64 failed = 0;
    qint64 notQueued = 0;
    qint64 overallProgress = 0;
    std::optional<Current> current;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("state", &CourseGenerationStatus::state),
                          field("total", &CourseGenerationStatus::total),
                          field("published", &CourseGenerationStatus::published),
                          field("remaining", &CourseGenerationStatus::remaining),
                          field("queued", &CourseGenerationStatus::queued),
                          field("running", &CourseGenerationStatus::running),
                          field("awaitingApproval", &CourseGenerationStatus::awaitingApproval),
                          field("failed", &CourseGenerationStatus::failed),
                          field("notQueued", &CourseGenerationStatus::notQueued),
                          field("overallProgress", &CourseGenerationStatus::overallProgress),
                          field("current", &CourseGenerationStatus::current)};
    }
    ORVANE_RECORD_EQUALITY(CourseGenerationStatus)
};

// One source document of a courseware unit. Identified by `id`.
struct CoursewareSource
{
    QString id;
    QString filename;
    QString sectionLabel;
    QString mimeType;
    std::optional<qint64> sourcePages; // the page count as one number, never a list
    std::optional<QString> sourceUrl;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &CoursewareSource::id),
                          field("filename", &CoursewareSource::filename),
                          field("sectionLabel", &CoursewareSource::sectionLabel),
                          field("mimeType", &CoursewareSource::mimeType),
                          field("sourcePages", &CoursewareSource::sourcePages),
                          field("sourceUrl", &CoursewareSource::sourceUrl)};
    }
    ORVANE_RECORD_EQUALITY(CoursewareSource)
};

// One courseware unit that the generation agent turns into a lesson. Identified by `id`.
struct LogicalCourseware
{
    struct Manifest
    {
        std::vector<CoursewareSource> sources; // may be empty, never missing

        static constexpr auto jsonFields() { return std::tuple{coding::field("sources", &Manifest::sources)}; }
        ORVANE_RECORD_EQUALITY(Manifest)
    };

    // The lesson published from the unit; carries an `id` but is not identified by it.
    struct PublishedLesson
    {
        QString id;
        QString title;
        QString state;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &PublishedLesson::id),
                              field("title", &PublishedLesson::title),
                              field("state", &PublishedLesson::state)};
        }
        ORVANE_RECORD_EQUALITY(PublishedLesson)
    };

    // The unit's latest generation job in brief; carries an `id` but is not identified by it.
    struct AgentJobSummary
    {
        QString id;
        QString state;
        QString currentStage;
        qint64 progress = 0;
        std::optional<QString> errorCode;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &AgentJobSummary::id),
                              field("state", &AgentJobSummary::state),
                              field("currentStage", &AgentJobSummary::currentStage),
                              field("progress", &AgentJobSummary::progress),
                              field("errorCode", &AgentJobSummary::errorCode)};
        }
        ORVANE_RECORD_EQUALITY(AgentJobSummary)
    };

    QString id;
    QString title;
    QString courseId;
    QString createdAt;
    Manifest manifest;
    std::optional<PublishedLesson> lesson;
    std::optional<AgentJobSummary> latestJob;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &LogicalCourseware::id),
                          field("title", &LogicalCourseware::title),
                          field("courseId", &LogicalCourseware::courseId),
                          field("createdAt", &LogicalCourseware::createdAt),
                          field("manifest", &LogicalCourseware::manifest),
                          field("lesson", &LogicalCourseware::lesson),
                          field("latestJob", &LogicalCourseware::latestJob)};
    }
    ORVANE_RECORD_EQUALITY(LogicalCourseware)
};
