#pragma once

#include "model/AccountRecords.h"
#include "model/CourseRecords.h"
#include "model/DeadlineRecord.h"
#include "model/LessonRecords.h"

#include <QString>

#include <optional>
#include <vector>

// The day's digest for the signed-in learner. None of its records is comparable.
struct Dashboard
{
    struct Stats
    {
        qint64 courses = 0;
        qint64 reviewsDue = 0;    // the review destination's badge
        qint64 deadlinesOpen = 0; // the deadlines destination's badge
        std::optional<qint64> notificationsUnread;
        std::optional<qint64> streakDays;
        std::optional<qint64> weekGoalPct;
        std::optional<qint64> masteredPoints;
        std::optional<qint64> totalPoints;
        std::optional<qint64> masteryPct;
        std::optional<qint64> pendingCourseware;
    };

    struct Week
    {
        // Identified by its `date` text.
        struct Day
        {
            QString date;
            QString label;
            qint64 attempts = 0;
            qint64 correct = 0;
            bool isToday = false;

            const QString &identity() const { return date; }
        };

        // Identified by `id`, the course's.
        struct CourseMastery
        {
            QString id;
            QString name;
            qint64 totalPoints = 0;
            qint64 masteredPoints = 0;
        };

        std::vector<Day> days;
        QString summary;
        std::optional<qint64> reviewsDone;
        std::optional<std::vector<CourseMastery>> courses;
    };

    // One line of community chatter. Identified by `id`.
    struct Activity
    {
        QString id;
        std::optional<QString> postId;
        std::optional<QString> author;
        QString initials;
        std::optional<QString> avatarUrl;
        QString text;
        std::optional<QString> createdAt;
    };

    // Every field optional: an empty object is a valid status.
    struct MoodleStatus
    {
        // Carries an `id` but is not identified by it.
        struct Job
        {
            std::optional<QString> id;
            std::optional<QString> state; // "running" and "queued" mean a sync is under way; "failed"
            std::optional<qint64> progress;
            std::optional<QString> message;
            std::optional<QString> errorCode;
        };

        std::optional<QString> lastSyncedAt;
        std::optional<qint64> pendingCourseware;
        std::optional<Job> job;
    };

    std::optional<OrvaneUser> user;
    std::optional<QString> greeting;
    std::optional<QString> today;
    Stats stats;
    std::vector<Course> courses;
    std::optional<Lesson> nextLesson;
    std::vector<Deadline> deadlines;
    std::optional<Week> week;
    std::optional<std::vector<Activity>> activities;
    std::optional<MoodleStatus> moodle;

    friend bool operator==(const Dashboard &, const Dashboard &);
};
