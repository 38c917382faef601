#pragma once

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

        friend bool operator==(const DeadlineStub &, const DeadlineStub &);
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

    friend bool operator==(const Course &, const Course &);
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

        friend bool operator==(const Current &, const Current &);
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

    friend bool operator==(const CourseGenerationStatus &, const CourseGenerationStatus &);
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

    friend bool operator==(const CoursewareSource &, const CoursewareSource &);
};

// One courseware unit that the generation agent turns into a lesson. Identified by `id`.
struct LogicalCourseware
{
    struct Manifest
    {
        std::vector<CoursewareSource> sources; // may be empty, never missing

        friend bool operator==(const Manifest &, const Manifest &);
    };

    // The lesson published from the unit; carries an `id` but is not identified by it.
    struct PublishedLesson
    {
        QString id;
        QString title;
        QString state;

        friend bool operator==(const PublishedLesson &, const PublishedLesson &);
    };

    // The unit's latest generation job in brief; carries an `id` but is not identified by it.
    struct AgentJobSummary
    {
        QString id;
        QString state;
        QString currentStage;
        qint64 progress = 0;
        std::optional<QString> errorCode;

        friend bool operator==(const AgentJobSummary &, const AgentJobSummary &);
    };

    QString id;
    QString title;
    QString courseId;
    QString createdAt;
    Manifest manifest;
    std::optional<PublishedLesson> lesson;
    std::optional<AgentJobSummary> latestJob;

    friend bool operator==(const LogicalCourseware &, const LogicalCourseware &);
};
