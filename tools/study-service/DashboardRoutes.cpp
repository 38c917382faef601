/*
 * Builds the signed-in dashboard in one locked pass over StudyState. It combines course summaries
 * and due review cards from CourseRoutes, open deadlines from LibraryRoutes, visible posts from
 * CommunityRoutes and the Moodle status from MoodleRoutes with its own greeting, week and next
 * lesson. All calendar values use a fixed +8 hour school clock, made by shifting a time point
 * before breaking it down as UTC. The week comes from stored per-user data, or from a blank
 * Monday-first week, and cards graded since start are added to today. The streak, weekly goal and
 * mastery figures are then derived from that week.
 */
#include "DashboardRoutes.h"

#include "CommunityRoutes.h"
#include "CourseRoutes.h"
#include "LibraryRoutes.h"
#include "MoodleRoutes.h"
#include "RouteSupport.h"

#include <algorithm>
#include <ctime>

namespace studyservice {

namespace {

using namespace std::chrono_literals;

// The school's clock: the demo lives in Asia/Shanghai, which keeps UTC+8 all year.
constexpr auto kSchoolOffset = 8h;
// The weekly goal is attempts × 100 / 120, capped at 100: 60 attempts give 50 and 150 give 100.
constexpr long long kWeeklyGoalAttempts = 120;
// The activity feed shows at most this many posts.
constexpr std::size_t kChatterLines = 5;

// Shifting before gmtime_r makes the fields read as school-local time, whatever the host's time
// zone.
std::tm schoolTime(std::chrono::system_clock::time_point at)
{
    const time_t seconds = std::chrono::system_clock::to_time_t(at + kSchoolOffset);
    std::tm local{};
    gmtime_r(&seconds, &local);
    return local;
}

// The names are indexed by `tm_wday`, where Sunday is 0.
const char *const kWeekdayNames[] = {"日", "一", "二", "三", "四", "五", "六"};

} // namespace

DashboardRoutes::DashboardRoutes(StudyState &state)
    : m_state(state)
{}

void DashboardRoutes::registerRoutes(Router &router)
{
    router.add("GET", "dashboard", Access::SignedIn, [this](RouteCall &call) { return dashboard(call); });
}

Json DashboardRoutes::week(const std::string &userId) const
{
    Json out;
    // A stored week is copied, so the today adjustment below is never written back.
    if (auto it = m_state.weeks.find(userId); it != m_state.weeks.end()) {
        out = it->second;
    } else {
        // Someone new: the days of this week, Monday first, with nothing done yet.
        const auto now = std::chrono::system_clock::now();
        // Turns `tm_wday` into a Monday-first index: Sunday 0 becomes 6, and Wednesday 3 becomes
        // 2.
        const int weekday = (schoolTime(now).tm_wday + 6) % 7;
        Json days = Json::array();
        for (int i = 0; i < 7; ++i) {
            // The date is the first 10 characters of the shifted time's ISO text, so it follows
            // the school date. Its label uses `(i + 1) % 7`, so i = 0 gives Monday and i = 6 gives
            // Sunday.
            const auto day = now + kSchoolOffset + 24h * (i - weekday);
            days.push_back(Json{{"date", isoTimestamp(day).substr(0, 10)},
                                {"label", kWeekdayNames[(i + 1) % 7]},
                                {"attempts", 0},
                                {"correct", 0},
                                {"is_today", i == weekday}});
        }
        Json masteries = Json::array();
        for (const Json &course : m_state.courses)
            masteries.push_back(Json{{"id", course.at("id")},
                                     {"name", course.at("name")},
                                     {"total_points", course.at("knowledge_point_count")},
                                     {"mastered_points", 0}});
        out = Json{{"days", days},
                   {"summary", "本周还没有练习记录，从一节课开始吧。"},
                   {"reviews_done", 0},
                   {"courses", masteries}};
    }
    // Cards graded since the service started count for today.
    long long graded = 0;
    // Every card the user ever graded is counted here and added to today's attempts and to
    // `reviews_done`, without being stored.
    if (auto it = m_state.gradedCards.find(userId); it != m_state.gradedCards.end())
        graded = static_cast<long long>(it->second.size());
    for (Json &day : out["days"])
        if (day.at("is_today").get<bool>())
            day["attempts"] = day.at("attempts").get<long long>() + graded;
    out["reviews_done"] = out.value("reviews_done", 0ll) + graded;
    return out;
}

Json DashboardRoutes::nextLesson(const std::string &userId)
{
    // The lesson most recently worked on and not finished; else the least advanced one.
    const Json *best = nullptr;
    // Only lessons with progress strictly between 0 and 100 qualify, and the latest `updated_at`,
    // compared as text, wins.
    for (const auto &[id, lesson] : m_state.lessons) {
        const long long progress = lesson.value("progress", 0ll);
        if (progress <= 0 || progress >= 100)
            continue;
        if (!best || lesson.at("updated_at").get<std::string>() > best->at("updated_at").get<std::string>())
            best = &lesson;
    }
    // When no lesson is in progress, the lowest progress wins, with the first lesson met kept on a
    // tie. The result is null when there are no lessons.
    if (!best) {
        for (const auto &[id, lesson] : m_state.lessons)
            if (!best || lesson.value("progress", 0ll) < best->value("progress", 0ll))
                best = &lesson;
    }
    return best ? CourseRoutes::lessonJson(m_state, *best, userId) : Json(nullptr);
}

Json DashboardRoutes::activities(const std::string &userId) const
{
    Json lines = Json::array();
    // Posts are taken in stored order until five lines exist. The caller's own posts and those
    // CommunityRoutes hides from them are skipped, and a reply links to the post it answers.
    for (const Json &post : m_state.posts) {
        if (lines.size() >= kChatterLines)
            break;
        const std::string author = post.at("_author_id").get<std::string>();
        if (author == userId || !CommunityRoutes::visibleTo(m_state, post, userId))
            continue;
        const Json person = m_state.publicUser(author);
        const bool reply = post.at("reply_to_id").is_string();
        lines.push_back(Json{{"id", "act_" + post.at("id").get<std::string>()},
                             {"post_id", reply ? post.at("reply_to_id") : post.at("id")},
                             {"author", person.at("name")},
                             {"initials", person.at("initials")},
                             {"avatar_url", person.value("avatar_url", Json(nullptr))},
                             {"text", clippedText(post.at("body").get<std::string>(), 60)},
                             {"created_at", post.at("created_at")}});
    }
    return lines;
}

Reply DashboardRoutes::dashboard(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    const User *user = m_state.userById(call.userId);
    // A valid route call whose user is gone from the state is treated as an expired session.
    if (!user)
        throw ServiceError(401, "session_expired");

    const std::tm local = schoolTime(std::chrono::system_clock::now());
    // The bands are: before 5, 5–10, 11–12, 13–17 and 18 onward.
    const char *salute = local.tm_hour < 5    ? "夜深了"
                         : local.tm_hour < 11 ? "早上好"
                         : local.tm_hour < 13 ? "中午好"
                         : local.tm_hour < 18 ? "下午好"
                                              : "晚上好";
    // `tm_mon` counts from 0, hence the +1.
    const std::string today = std::to_string(local.tm_mon + 1) + "月" + std::to_string(local.tm_mday) + "日 星期" +
                              kWeekdayNames[local.tm_wday];

    Json courses = Json::array();
    for (const Json &course : m_state.courses)
        courses.push_back(CourseRoutes::courseJson(m_state, course, call.userId, false));

    Json deadlines = Json::array();
    for (const Json &deadline : m_state.deadlines) {
        Json item = LibraryRoutes::deadlineJson(m_state, deadline, call.userId);
        // Only open deadlines are kept. The stable sort keeps stored order among equal due times.
        if (LibraryRoutes::deadlineIsOpen(item))
            deadlines.push_back(std::move(item));
    }
    std::stable_sort(deadlines.begin(), deadlines.end(), [](const Json &a, const Json &b) {
        return a.at("due_at").get<std::string>() < b.at("due_at").get<std::string>();
    });

    long long unread = 0;
    // The `[]` lookup creates an empty notification list for a user who has none.
    for (const Notification &n : m_state.notifications[call.userId])
        unread += n.read ? 0 : 1;

    const Json weekJson = week(call.userId);
    long long attempts = 0;
    for (const Json &day : weekJson.at("days"))
        attempts += day.at("attempts").get<long long>();
    // The streak counts back from today (or from yesterday, while today is still empty).
    long long streak = 0;
    {
        // The streak counts back from today while days have attempts. A zero today is skipped
        // first. With attempts [3,0,2,4,0], today at index 4 skips to index 3, counts 4 and 2, and
        // stops at the 0, giving 2. Without a today entry, the streak is 0.
        const Json &days = weekJson.at("days");
        long long todayIndex = -1;
        for (std::size_t i = 0; i < days.size(); ++i)
            if (days[i].at("is_today").get<bool>())
                todayIndex = static_cast<long long>(i);
        long long i = todayIndex;
        if (i >= 0 && days[static_cast<std::size_t>(i)].at("attempts").get<long long>() == 0)
            --i;
        for (; i >= 0 && days[static_cast<std::size_t>(i)].at("attempts").get<long long>() > 0; --i)
            ++streak;
    }
    long long mastered = 0, total = 0;
    // `mastery_pct` uses integer division: 7 of 30 points gives 23.
    for (const Json &course : weekJson.value("courses", Json::array())) {
        mastered += course.at("mastered_points").get<long long>();
        total += course.at("total_points").get<long long>();
    }
    long long pending = 0;
    // Pending courseware is counted across all courses, not per course.
    for (const Json &unit : m_state.coursewares)
        pending += unit.value("_pending", false) ? 1 : 0;

    Json stats{{"courses", courses.size()},
               {"reviews_due", CourseRoutes::dueCards(m_state, call.userId).size()},
               {"deadlines_open", deadlines.size()},
               {"notifications_unread", unread},
               {"streak_days", streak},
               {"week_goal_pct", std::min<long long>(100, attempts * 100 / kWeeklyGoalAttempts)},
               {"mastered_points", mastered},
               {"total_points", total},
               {"mastery_pct", total ? mastered * 100 / total : 0},
               {"pending_courseware", pending}};

    Json answer{{"user", user->toJson()},
                {"greeting", std::string(salute) + "，" + user->name},
                {"today", today},
                {"stats", std::move(stats)},
                {"courses", std::move(courses)},
                {"next_lesson", nextLesson(call.userId)},
                {"deadlines", std::move(deadlines)},
                {"week", weekJson},
                {"activities", activities(call.userId)},
                {"moodle", MoodleRoutes::dashboardStatus(m_state, call.userId)}};
    return Reply::json(answer);
}

} // namespace studyservice
