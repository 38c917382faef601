#pragma once

#include "model/DashboardRecord.h"

#include <QCalendar>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <array>
#include <map>
#include <optional>
#include <variant>
#include <vector>

// The instant a digest is computed for, with the calendar and time zone that say which day it
// is. The application passes the user's own; tests pass fixed ones.
struct HomeClock
{
    QDateTime now;
    QTimeZone zone;
    QCalendar calendar;

    // `now`, in the system's time zone and the Gregorian calendar.
    static HomeClock at(QDateTime now);
};

// One row of today's timeline. Identified by `id`.
struct HomeTimelineRow
{
    struct Lesson
    {
        QString id;
        friend bool operator==(const Lesson &, const Lesson &) = default;
    };
    struct Review
    {
        friend bool operator==(const Review &, const Review &) = default;
    };
    struct Deadlines
    {
        friend bool operator==(const Deadlines &, const Deadlines &) = default;
    };
    // What opening the row shows: the lesson, the review or the deadline list.
    using Target = std::variant<Lesson, Review, Deadlines>;

    QString id;
    QString time;
    QString kind;
    QString title;
    QString detail; // may be empty
    Target target;

    friend bool operator==(const HomeTimelineRow &, const HomeTimelineRow &) = default;
};

// One day of the week card. Identified by `id`.
struct HomeWeekBar
{
    QString id;
    QString label;
    qint64 attempts = 0;
    double height = 6; // points, 6 … 74
    bool isToday = false;

    friend bool operator==(const HomeWeekBar &, const HomeWeekBar &) = default;
};

// Everything the home screen shows that is derived from a dashboard rather than copied from it,
// computed once for one instant. Pure: no service, no clock of its own, never fails.
struct HomeDigest
{
    static constexpr double barMinimum = 6;
    static constexpr double barMaximum = 74;
    static const std::array<QString, 7> weekdayLabels; // Monday first

    HomeDigest(const Dashboard &dashboard, const HomeClock &clock);

    QString summaryLine;
    std::vector<HomeTimelineRow> timeline;
    qint64 deadlinesThisWeek = 0;
    std::vector<HomeWeekBar> bars; // always seven
    qint64 masteryPct = 0;         // 0 … 100
    std::map<QString, qint64> masteryByCourse;
    QString weekSummary;
    QString moodleTitle;
    QString moodleDetail;
    std::optional<QString> moodleMessage;
    bool moodleSyncing = false;
    bool moodleFailed = false;
    // The age of each chatter line ("刚刚", "5 分钟前"), in the dashboard's order, told at this
    // digest's instant: ages move on with every load, and a reload that leaves them as they were
    // redraws nothing.
    std::vector<QString> chatterAges;

    friend bool operator==(const HomeDigest &, const HomeDigest &) = default;
};
