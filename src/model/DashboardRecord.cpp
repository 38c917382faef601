/*
 * Gives the dashboard digest its wire form: headline stats, the week's daily attempts and
 * per-course mastery, community activity lines and the Moodle sync status with its job, gathered
 * into Dashboard beside the user, courses, next lesson and deadlines. Each RecordFields
 * specialization pairs JSON names with members, and the explicit RecordCoder instantiation after
 * it compiles that coder here. Nested records come before their holders, so every specialization
 * precedes its first use.
 */
#include "model/DashboardRecord.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

// Only courses, reviewsDue and deadlinesOpen are plain counters; the other seven Stats members are
// optional.
template<> struct RecordFields<Dashboard::Stats>
{
    using Stats = Dashboard::Stats;

    static constexpr auto jsonFields()
    {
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
template struct RecordCoder<Dashboard::Stats>;

// Day's identity() returns its date, which is not a separate wire field; these five keys are all
// the wire holds for a day.
template<> struct RecordFields<Dashboard::Week::Day>
{
    using Day = Dashboard::Week::Day;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("date", &Day::date), field("label", &Day::label), field("attempts", &Day::attempts),
                          field("correct", &Day::correct), field("isToday", &Day::isToday)};
    }
};
template struct RecordCoder<Dashboard::Week::Day>;

// CourseMastery repeats a course's id and name beside its point totals rather than holding a
// Course.
template<> struct RecordFields<Dashboard::Week::CourseMastery>
{
    using CourseMastery = Dashboard::Week::CourseMastery;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &CourseMastery::id), field("name", &CourseMastery::name),
                          field("totalPoints", &CourseMastery::totalPoints),
                          field("masteredPoints", &CourseMastery::masteredPoints)};
    }
};
template struct RecordCoder<Dashboard::Week::CourseMastery>;

template<> struct RecordFields<Dashboard::Week>
{
    using Week = Dashboard::Week;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("days", &Week::days), field("summary", &Week::summary),
                          field("reviewsDone", &Week::reviewsDone), field("courses", &Week::courses)};
    }
};
template struct RecordCoder<Dashboard::Week>;

// author is an optional display text, not an OrvaneUser record, beside the required initials and
// text.
template<> struct RecordFields<Dashboard::Activity>
{
    using Activity = Dashboard::Activity;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Activity::id),
                          field("postId", &Activity::postId),
                          field("author", &Activity::author),
                          field("initials", &Activity::initials),
                          field("avatarUrl", &Activity::avatarUrl),
                          field("text", &Activity::text),
                          field("createdAt", &Activity::createdAt)};
    }
};
template struct RecordCoder<Dashboard::Activity>;

// Every Job member is optional too, so a job object may carry any subset of id, state, progress,
// message and errorCode.
template<> struct RecordFields<Dashboard::MoodleStatus::Job>
{
    using Job = Dashboard::MoodleStatus::Job;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Job::id), field("state", &Job::state), field("progress", &Job::progress),
                          field("message", &Job::message), field("errorCode", &Job::errorCode)};
    }
};
template struct RecordCoder<Dashboard::MoodleStatus::Job>;

template<> struct RecordFields<Dashboard::MoodleStatus>
{
    using MoodleStatus = Dashboard::MoodleStatus;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("lastSyncedAt", &MoodleStatus::lastSyncedAt),
                          field("pendingCourseware", &MoodleStatus::pendingCourseware),
                          field("job", &MoodleStatus::job)};
    }
};
template struct RecordCoder<Dashboard::MoodleStatus>;

// courses and deadlines are plain vectors and stats a plain record; every other top-level member
// is optional.
template<> struct RecordFields<Dashboard>
{
    static constexpr auto jsonFields()
    {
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
};
template struct RecordCoder<Dashboard>;

} // namespace coding

// Only Dashboard itself gets equality and a decodeRecord entry; its nested records declare no
// operator== and have no entries of their own.
ORVANE_RECORD_EQUALITY(Dashboard)

// What the service sends on its own.
ORVANE_DECODABLE(Dashboard)
