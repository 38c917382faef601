#pragma once

#include "model/AccountRecords.h"
#include "model/CourseRecords.h"
#include "model/DeadlineRecord.h"
#include "model/JsonCoding.h"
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

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("courses", &Stats::courses),
                              field("reviewsDue", &Stats::reviewsDue),
                              field("deadlinesOpen", &Stats::deadlinesOpen),
                              field("notificationsUnread", &Stats::notificationsUnread),
                              field("streakDays", &Stats::streakDays),
                              field("weekGoalPct", &Stats::weekGoalPct),
                              field("masteredPoints", &Stats::masteredPoints),
                              field("totalPoints", &Stats::totalPoints),
                              field("masteryPct", &Stats::masteryPct),
                              field("pendingCourseware", &Stats::pendingCourseware)};
        }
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

            static constexpr auto jsonFields()
            {
                using coding::field;
                return std::tuple{field("date", &Day::date),
                                  field("label", &Day::label),
                                  field("attempts", &Day::attempts),
                                  field("correct", &Day::correct),
                                  field("isToday", &Day::isToday)};
            }
        };

        // Identified by `id`, the course's.
        struct CourseMastery
        {
            QString id;
            QString name;
            qint64 totalPoints = 0;
            qint64 masteredPoints = 0;

            static constexpr auto jsonFields()
            {
                using coding::field;
                return std::tuple{field("id", &CourseMastery::id),
                                  field("name", &CourseMastery::name),
                                  field("totalPoints", &CourseMastery::totalPoints),
                                  field("masteredPoints", &CourseMastery::masteredPoints)};
            }
        };

        std::vector<Day> days;
        QString summary;
        std::optional<qint64> reviewsDone;
        std::optional<std::vector<CourseMastery>> courses;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("days", &Week::days),
                              field("summary", &Week::summary),
                              field("reviewsDone", &Week::reviewsDone),
                              field("courses", &Week::courses)};
        }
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

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &Activity::id),
                              field("postId", &Activity::postId),
                              field("author", &Activity::author),
                              field("initials", &Activity::initials),
                              field("avatarUrl", &Activity::avatarUrl),
                              field("text", &Activity::text),
                              field("createdAt", &Activity::createdAt)};
        }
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

            static constexpr auto jsonFields()
            {
                using coding::field;
                return std::tuple{field("id", &Job::id),
                                  field("state", &Job::state),
                                  field("progress", &Job::progress),
                                  field("message", &Job::message),
                                  field("errorCode", &Job::errorCode)};
            }
        };

        std::optional<QString> lastSyncedAt;
        std::optional<qint64> pendingCourseware;
        std::optional<Job> job;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("lastSyncedAt", &MoodleStatus::lastSyncedAt),
                              field("pendingCourseware", &MoodleStatus::pendingCourseware),
                              field("job", &MoodleStatus::job)};
        }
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

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("user", &Dashboard::user),
                          field("greeting", &Dashboard::greeting),
                          field("today", &Dashboard::today),
                          field("stats", &Dashboard::stats),
                          field("courses", &Dashboard::courses),
                          field("nextLesson", &Dashboard::nextLesson),
                          field("deadlines", &Dashboard::deadlines),
                          field("week", &Dashboard::week),
                          field("activities", &Dashboard::activities),
                          field("moodle", &Dashboard::moodle)};
    }
    ORVANE_RECORD_EQUALITY(Dashboard)
};
