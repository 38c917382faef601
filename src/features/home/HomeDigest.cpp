/*
 * Turns one dashboard and one clock into the derived text and numbers the home page shows, all
 * within the constructor and reading nothing but its arguments. Every instant is converted to the
 * clock's zone before a day comparison or a time of day is taken, so "today" follows that zone.
 * Open deadlines are those neither completed nor submitted. That one list feeds the summary
 * sentence, the timeline and, through their parsed due dates, the week count and the nearest time
 * shown. Missing dashboard parts fall back to zero, empty or fixed default text, so every field is
 * always set.
 */
#include "features/home/HomeDigest.h"

#include "support/OrvaneDate.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Seven days of 86400 seconds. The week window is counted forward from now, not to a calendar
// boundary.
constexpr qint64 secondsPerWeek = 604800;

// Service counts have no upper bound; a percentage or a product past what an integer holds is
// pinned to the largest one rather than wrapping.
qint64 roundedCount(double value)
{
    // The bound stays below the qint64 maximum of about 9.22e18, so llround of the clamped value
    // always fits. NaN, which clamp cannot order, becomes 0.
    constexpr double limit = 9.0e18;
    if (std::isnan(value))
        return 0;
    return std::llround(std::clamp(value, -limit, limit));
}

QString number(qint64 value)
{
    return QString::number(value);
}

// Two known kinds get fixed labels. Any other kind keeps its text with underscores turned to
// spaces, e.g. "group_project" becomes "group project". A missing or empty kind gives an empty
// string, which callers skip.
QString kindLabel(const std::optional<QString> &kind)
{
    if (!kind || kind->isEmpty())
        return {};
    if (*kind == QLatin1String("lab_report"))
        return QStringLiteral("实验报告");
    if (*kind == QLatin1String("quiz"))
        return QStringLiteral("Quiz");
    QString label = *kind;
    return label.replace(u'_', u' ');
}

// Pairs a deadline with its parsed due time, so sorting and filtering parse each date once. The
// pointer refers into the dashboard, which outlives this constructor.
struct Dated
{
    const Deadline *deadline;
    QDateTime due;
};

} // namespace

// Labels the placeholder bars when the week data has fewer than seven days.
const std::array<QString, 7> HomeDigest::weekdayLabels = {
    QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
    QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};

HomeClock HomeClock::at(QDateTime now)
{
    return {std::move(now), QTimeZone::systemTimeZone(), QCalendar()};
}

HomeDigest::HomeDigest(const Dashboard &dashboard, const HomeClock &clock)
{
    const QDateTime &now = clock.now;
    // The day is taken in the clock's zone, so an instant near midnight can fall on a different
    // day than in UTC.
    const QDate today = now.toTimeZone(clock.zone).date();
    const auto sameDay = [&](const QDateTime &instant) { return instant.toTimeZone(clock.zone).date() == today; };
    const auto clockTime = [&](const QDateTime &instant) {
        return instant.toTimeZone(clock.zone).time().toString(u"HH:mm");
    };
    // The month and day come from the clock's calendar and are used for deadlines not due today.
    const auto dayLabel = [&](const QDateTime &instant) {
        const QDate day = instant.toTimeZone(clock.zone).date();
        const QCalendar::YearMonthDay parts = clock.calendar.partsFromDate(day);
        return QStringLiteral("%1 月 %2 日").arg(parts.month).arg(parts.day);
    };

    // Open deadlines, in the service's order.
    std::vector<const Deadline *> open;
    // Completion is tested against the personal state and submission against the official status;
    // either one closes the deadline.
    for (const Deadline &deadline : dashboard.deadlines) {
        if (deadline.personalState != QLatin1String("completed") &&
            deadline.officialStatus != QStringLiteral("submitted"))
            open.push_back(&deadline);
    }

    std::vector<Dated> dated;
    for (const Deadline *deadline : open) {
        // Deadlines whose dueAt does not parse are left out of the sort, the next-due search and
        // the week count. They still appear in the timeline with the undated label.
        if (const std::optional<QDateTime> due = OrvaneDate::parse(deadline->dueAt))
            dated.push_back({deadline, *due});
    }
    // stable_sort keeps the service's order among deadlines due at the same instant.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated &a, const Dated &b) { return a.due < b.due; });
    // The first deadline not yet past. Its clock time enters the summary only if it falls today.
    const auto next = std::find_if(dated.begin(), dated.end(), [&](const Dated &d) { return d.due >= now; });
    std::optional<QString> todaysTime;
    if (next != dated.end() && sameDay(next->due))
        todaysTime = clockTime(next->due);

    // The window runs from the start of today to exactly one week after now. A deadline that
    // passed earlier today still counts; one from yesterday does not.
    const QDateTime weekStart = today.startOfDay(clock.zone);
    const QDateTime weekEnd = now.addSecs(secondsPerWeek);
    deadlinesThisWeek = std::count_if(dated.begin(), dated.end(),
                                      [&](const Dated &d) { return d.due >= weekStart && d.due <= weekEnd; });

    // The sentence under the greeting.
    QStringList parts;
    if (dashboard.nextLesson)
        parts << QStringLiteral("1 节课");
    const qint64 reviewsDue = dashboard.stats.reviewsDue;
    if (reviewsDue > 0)
        parts << number(reviewsDue) + QStringLiteral(" 张复习卡");
    // Takes the larger of the local open count and the service's count, e.g. 2 open here and 3
    // reported gives 3.
    const qint64 deadlineCount = std::max<qint64>(qint64(open.size()), dashboard.stats.deadlinesOpen);
    if (deadlineCount != 0) {
        QString part = number(deadlineCount) + QStringLiteral(" 个 Deadline");
        // With one deadline the time reads as when it is due; with several it is marked as the
        // nearest one.
        if (todaysTime) {
            if (deadlineCount == 1)
                part += QStringLiteral(" 在 ") + *todaysTime;
            else
                part += QStringLiteral("（最近 ") + *todaysTime + QStringLiteral("）");
        }
        parts << part;
    }
    // No parts gives the idle sentence and one part a plain sentence. Two or three parts join all
    // but the last with 、 and add the last after a comma.
    if (parts.isEmpty()) {
        summaryLine = QStringLiteral("今天没有安排，去课程里挑一节开始吧。");
    } else if (parts.size() == 1) {
        summaryLine = QStringLiteral("今天有 ") + parts.front() + QStringLiteral("。");
    } else {
        const QString last = parts.takeLast();
        summaryLine =
            QStringLiteral("今天 ") + parts.join(u'、') + QStringLiteral("，还有 ") + last + QStringLiteral("。");
    }

    // Today's timeline: the lesson, the review, then every open deadline in the service's order.
    if (const std::optional<Lesson> &lesson = dashboard.nextLesson) {
        // The lesson's own courseName is preferred over the nested course's name. The progress
        // percent is always appended, and is 0 when absent.
        QStringList detail;
        if (lesson->courseName)
            detail << *lesson->courseName;
        else if (lesson->course)
            detail << lesson->course->name;
        detail << QStringLiteral("已完成 ") + number(lesson->progress.value_or(0)) + QStringLiteral("%");
        // The id "lesson-" plus the lesson id stays the same across loads, which lets the rail
        // keep that row's widget.
        timeline.push_back({QStringLiteral("lesson-") + lesson->id, QStringLiteral("继续"), QStringLiteral("上课"),
                            lesson->title, detail.join(QStringLiteral(" · ")), HomeTimelineRow::Lesson{lesson->id}});
    }
    if (reviewsDue >= 1) {
        // Two minutes a card; twice any positive qint64 still fits its unsigned twin.
        const QString minutes = QString::number(quint64(reviewsDue) * 2u);
        timeline.push_back({QStringLiteral("review"), QStringLiteral("今天"), QStringLiteral("复习"),
                            number(reviewsDue) + QStringLiteral(" 张卡片到期"),
                            QStringLiteral("约 ") + minutes + QStringLiteral(" 分钟"), HomeTimelineRow::Review{}});
    }
    for (const Deadline *deadline : open) {
        // Parsed again rather than taken from dated, because this loop walks every open deadline
        // in the service's order, including undated ones.
        const std::optional<QDateTime> due = OrvaneDate::parse(deadline->dueAt);
        // An undated deadline shows a pending label, one due today shows HH:mm, and any other day
        // shows its month and day.
        const QString time = !due ? QStringLiteral("待定") : sameDay(*due) ? clockTime(*due) : dayLabel(*due);
        // An empty course code is still preferred over the name, because only an absent code falls
        // back. An empty result is skipped just below.
        const std::optional<QString> course = deadline->courseCode ? deadline->courseCode : deadline->courseName;
        QStringList detail;
        if (course && !course->isEmpty())
            detail << *course;
        if (const QString kind = kindLabel(deadline->kind); !kind.isEmpty())
            detail << kind;
        // Marked overdue when the service says so or the parsed due time is already past.
        if (deadline->isOverdue.value_or(false) || (due && *due < now))
            detail << QStringLiteral("已逾期");
        timeline.push_back({QStringLiteral("deadline-") + deadline->id, time, QStringLiteral("Deadline"),
                            deadline->title, detail.join(QStringLiteral(" · ")), HomeTimelineRow::Deadlines{}});
    }

    // Seven bars, the tallest day 74 points high.
    const std::vector<Dashboard::Week::Day> noDays;
    // A missing week reads as no days, which gives seven placeholder bars at the minimum height.
    const std::vector<Dashboard::Week::Day> &days = dashboard.week ? dashboard.week->days : noDays;
    qint64 most = 0;
    for (const auto &day : days)
        most = std::max(most, day.attempts);
    for (std::size_t i = 0; i < 7; ++i) {
        HomeWeekBar bar;
        if (i < days.size()) {
            bar = {days[i].date, days[i].label, days[i].attempts, barMinimum, days[i].isToday};
        } else {
            bar = {QStringLiteral("day-") + QString::number(i), weekdayLabels[i], 0, barMinimum, false};
        }
        // Heights scale so the busiest day reaches 74, with 6 as the floor. With a busiest day of
        // 20, 5 attempts give round(18.5) = 19 and 0 attempts stay at 6. When no day has attempts,
        // every bar stays at 6.
        if (most >= 1)
            bar.height = std::max(barMinimum, std::round(double(bar.attempts) * barMaximum / double(most)));
        bars.push_back(bar);
    }

    // Mastery.
    if (dashboard.week && dashboard.week->courses) {
        for (const auto &course : *dashboard.week->courses) {
            // The percent mastered per course, e.g. 3 of 8 points gives round(37.5) = 38. A total
            // below 1 gives 0 rather than dividing by zero.
            masteryByCourse[course.id] =
                course.totalPoints < 1
                    ? 0
                    : roundedCount(double(course.masteredPoints) * 100.0 / double(course.totalPoints));
        }
    }
    masteryPct = std::clamp<qint64>(dashboard.stats.masteryPct.value_or(0), 0, 100);

    // A summary that is only whitespace counts as missing.
    weekSummary = dashboard.week ? dashboard.week->summary.trimmed() : QString();
    if (weekSummary.isEmpty())
        weekSummary = QStringLiteral("还没有复习记录，先从一节课开始吧。");

    // The Moodle card.
    const std::optional<Dashboard::MoodleStatus> &moodle = dashboard.moodle;
    // Each Moodle value falls back to empty, 0 or nullopt when the status or its job is absent.
    const Dashboard::MoodleStatus::Job *job = moodle && moodle->job ? &*moodle->job : nullptr;
    const QString state = job ? job->state.value_or(QString()) : QString();
    const qint64 progress = job ? job->progress.value_or(0) : 0;
    // The status's own pending count wins, then the stats' count, then 0.
    const qint64 pending = moodle && moodle->pendingCourseware ? *moodle->pendingCourseware
                                                               : dashboard.stats.pendingCourseware.value_or(0);
    const std::optional<QString> lastSynced = moodle ? moodle->lastSyncedAt : std::nullopt;
    // Both flags read one state string, so they cannot both be true. Any other state, or none, is
    // idle.
    moodleSyncing = state == QLatin1String("running") || state == QLatin1String("queued");
    moodleFailed = state == QLatin1String("failed");
    if (job && job->message && !job->message->isEmpty())
        moodleMessage = job->message;

    QString first;
    if (moodleSyncing) {
        // A running job shows its percent only above 0; a queued job or 0% shows the bare title.
        moodleTitle = state == QLatin1String("running") && progress > 0
                          ? QStringLiteral("正在同步 Moodle · ") + number(progress) + QStringLiteral("%")
                          : QStringLiteral("正在同步 Moodle");
        // The job's message comes first; otherwise the line depends on whether the job is queued
        // or running.
        first = moodleMessage                      ? *moodleMessage
                : state == QLatin1String("queued") ? QStringLiteral("同步任务已排队")
                                                   : QStringLiteral("正在拉取 Teaching 课件");
    } else {
        // Failure takes precedence; otherwise the synced title needs a last-synced time.
        moodleTitle = moodleFailed ? QStringLiteral("同步失败，请重试")
                      : lastSynced ? QStringLiteral("Moodle 已同步")
                                   : QStringLiteral("Moodle 尚未同步");
        first = lastSynced ? OrvaneDate::relative(lastSynced, now) : QStringLiteral("点一下开始第一次同步");
    }
    // The pending count is appended only when it is at least 1.
    moodleDetail =
        pending >= 1 ? first + QStringLiteral(" · ") + number(pending) + QStringLiteral(" 份新课件待创建") : first;

    // The ages line up one-to-one with the activities; with no activity list they stay empty.
    if (dashboard.activities) {
        chatterAges.reserve(dashboard.activities->size());
        for (const Dashboard::Activity &activity : *dashboard.activities)
            chatterAges.push_back(OrvaneDate::relative(activity.createdAt, now));
    }
}
