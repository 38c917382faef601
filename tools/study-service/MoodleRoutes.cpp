/*
 * Simulates linking a signed-in user to an external course site: connecting, schedule changes,
 * course selection, catalogue refresh and timed sync runs. All of it works on a per-user JSON
 * record in m_state.moodle, guarded by the state mutex. Handlers reach that record through link,
 * which creates it with a seeded catalogue on first use and then calls settleSync. No worker runs
 * sync jobs; settleSync works out queued, running or succeeded from the time elapsed since
 * _started_ms. So progress advances whenever a request reads the record.
 */
#include "MoodleRoutes.h"

#include "RouteSupport.h"
#include "SeedCatalogue.h"

#include <algorithm>

namespace studyservice {

namespace {

using namespace std::chrono_literals;

// A sync run waits in the queue briefly, then works through the selected courses.
constexpr long long kSyncQueuedMilliseconds = 500;
// A run takes 4000 ms in all: queued for the first 500 ms, running for the next 3500 ms, then
// succeeded.
constexpr long long kSyncMilliseconds = 4000;

// The pretend Moodle site refuses this password, and asks for a new site agreement with the other.
constexpr const char *kRejectedPassword = "wrong";
// Any other non-empty password is accepted; an empty one is refused in the same way as
// kRejectedPassword.
constexpr const char *kPolicyPassword = "policy";

// manual is accepted, but nextSyncAt gives it no next run time.
bool knownSchedule(const std::string &schedule)
{
    return schedule == "daily" || schedule == "weekly" || schedule == "manual";
}

std::string maskedUsername(const std::string &username)
{
    // Works on UTF-8 characters, so a multi-byte character is kept or starred whole. Examples:
    // "ab" gives "**", "abcd" gives "a**d", "abcdefg" gives "ab***fg", and an empty name gives an
    // empty string.
    const auto characters = utf8Characters(username);
    if (characters.size() <= 2)
        return std::string(characters.size(), '*');
    if (characters.size() <= 4) {
        std::string out = characters.front();
        for (std::size_t i = 1; i + 1 < characters.size(); ++i)
            out += '*';
        return out + characters.back();
    }
    std::string out = characters[0] + characters[1];
    for (std::size_t i = 2; i + 2 < characters.size(); ++i)
        out += '*';
    return out + characters[characters.size() - 2] + characters.back();
}

Json nextSyncAt(const std::string &schedule, std::chrono::system_clock::time_point from)
{
    // Counts from `from`: the current time on connect or a schedule change, and the finish time
    // after a sync run.
    if (schedule == "daily")
        return isoTimestamp(from + 24h);
    if (schedule == "weekly")
        return isoTimestamp(from + 7 * 24h);
    return nullptr;
}

long long selectedCount(const Json &catalogue)
{
    // A course counts only when it is selected and available; a missing flag means unselected and
    // available.
    return std::count_if(catalogue.begin(), catalogue.end(), [](const Json &course) {
        return course.value("is_selected", false) && course.value("is_available", true);
    });
}

} // namespace

MoodleRoutes::MoodleRoutes(StudyState &state)
    : m_state(state)
{}

void MoodleRoutes::registerRoutes(Router &router)
{
    router.add("GET", "integrations/moodle", Access::SignedIn, [this](RouteCall &call) { return connection(call); });
    router.add("PUT", "integrations/moodle", Access::SignedIn, [this](RouteCall &call) { return connect(call); });
    router.add("PATCH", "integrations/moodle", Access::SignedIn,
               [this](RouteCall &call) { return updateSchedule(call); });
    router.add("DELETE", "integrations/moodle", Access::SignedIn, [this](RouteCall &call) { return disconnect(call); });
    router.add("POST", "integrations/moodle/test", Access::SignedIn, [this](RouteCall &call) { return test(call); });
    router.add("GET", "integrations/moodle/courses", Access::SignedIn,
               [this](RouteCall &call) { return courses(call); });
    router.add("PUT", "integrations/moodle/courses", Access::SignedIn,
               [this](RouteCall &call) { return selectCourses(call); });
    router.add("POST", "integrations/moodle/courses/refresh", Access::SignedIn,
               [this](RouteCall &call) { return refreshCatalogue(call); });
    router.add("POST", "integrations/moodle/sync", Access::SignedIn, [this](RouteCall &call) { return sync(call); });
}

Json &MoodleRoutes::link(const std::string &userId)
{
    auto it = m_state.moodle.find(userId);
    // First access creates a not-connected record with the daily schedule and a fresh catalogue,
    // so reading the status never fails for a new user.
    if (it == m_state.moodle.end())
        it = m_state.moodle
                 .emplace(userId, Json{{"status", "not_connected"},
                                       {"schedule", "daily"},
                                       {"paused", false},
                                       {"selection_confirmed", false},
                                       {"last_synced_at", nullptr},
                                       {"next_sync_at", nullptr},
                                       {"_catalogue", moodleCatalogue()},
                                       {"_job", nullptr}})
                 .first;
    // Settling on every access means each handler sees the job as the clock now stands.
    settleSync(m_state, userId);
    return it->second;
}

Json &MoodleRoutes::connectedLink(const std::string &userId)
{
    Json &found = link(userId);
    // Every route except connection, test and connect goes through here and gets 409 unless the
    // record is connected.
    if (found.at("status") != "connected")
        throw ServiceError(409, "moodle_not_connected");
    return found;
}

Json MoodleRoutes::connectionJson(const Json &link) const
{
    const bool connected = link.at("status") == "connected";
    const Json &catalogue = link.at("_catalogue");
    // The masked username shows only while connected. next_sync_at is hidden while paused, but the
    // stored value stays and reappears on unpausing.
    return Json{{"status", link.at("status")},
                {"connected", connected},
                {"username_masked", connected ? Json(maskedUsername(link.value("_username", ""))) : Json(nullptr)},
                {"schedule", link.at("schedule")},
                {"paused", link.at("paused")},
                {"selection_confirmed", link.at("selection_confirmed")},
                {"last_synced_at", link.at("last_synced_at")},
                {"next_sync_at", connected && !link.at("paused").get<bool>() ? link.at("next_sync_at") : Json(nullptr)},
                {"course_count", catalogue.size()},
                {"selected_course_count", selectedCount(catalogue)}};
}

Json MoodleRoutes::catalogueJson(const Json &link)
{
    const Json &catalogue = link.at("_catalogue");
    return Json{{"items", catalogue}, {"total", catalogue.size()}, {"selected_count", selectedCount(catalogue)}};
}

void MoodleRoutes::checkBinding(const std::string &userId, const std::string &username) const
{
    // A Moodle account binds to one Orvane account for good; disconnecting keeps the binding.
    for (const auto &[owner, other] : m_state.moodle) {
        // Prefers _bound_username, which survives disconnecting, over _username; records with
        // neither are skipped.
        const std::string bound = other.value("_bound_username", other.value("_username", ""));
        if (bound.empty())
            continue;
        // Two rules: a username bound to another account is refused, and an account that is
        // already bound keeps that one username. Example: once user A has connected and
        // disconnected as "li", B connecting as "li" fails, and so does A connecting as "wang".
        if (owner != userId && bound == username)
            throw ServiceError(409, "moodle_account_already_bound");
        if (owner == userId && bound != username)
            throw ServiceError(409, "orvane_account_already_bound");
    }
}

void MoodleRoutes::settleSync(StudyState &state, const std::string &userId)
{
    auto it = state.moodle.find(userId);
    // Nothing to do without a job object, or once the job has left the queued and running states.
    if (it == state.moodle.end() || !it->second.at("_job").is_object())
        return;
    Json &link = it->second;
    Json &job = link["_job"];
    if (job.at("state") != "queued" && job.at("state") != "running")
        return;
    const long long now = nowMilliseconds();
    const long long started = job.at("_started_ms").get<long long>();
    // At least 1, so the message never reports zero courses.
    const long long courses = std::max<long long>(1, selectedCount(link.at("_catalogue")));
    if (now - started < kSyncQueuedMilliseconds) {
        job["state"] = "queued";
        job["progress"] = 0;
        job["message"] = "已加入同步队列";
        return;
    }
    if (now - started < kSyncMilliseconds) {
        // Example with 3 selected courses at 2000 ms elapsed: done = (2000 - 500) * 3 / 3500 = 1,
        // so the message reads 2/3, and progress = 5 + 2000 * 90 / 4000 = 50. Progress climbs from
        // 16 at 500 ms to 94, then jumps to 100.
        const long long done =
            (now - started - kSyncQueuedMilliseconds) * courses / (kSyncMilliseconds - kSyncQueuedMilliseconds);
        job["state"] = "running";
        job["progress"] = 5 + (now - started) * 90 / kSyncMilliseconds;
        job["message"] = "正在同步 " + std::to_string(done + 1) + "/" + std::to_string(courses) + " 门课程";
        return;
    }
    // The finish time is the scheduled end, not now, so a run settled late still reports when it
    // would have ended.
    const auto finished = std::chrono::system_clock::time_point(std::chrono::milliseconds(started + kSyncMilliseconds));
    job["state"] = "succeeded";
    job["progress"] = 100;
    job["message"] = "同步完成：" + std::to_string(courses) + " 门课程已是最新";
    // Once the job has succeeded, the state check above returns early, so _started_ms is not read
    // again.
    job.erase("_started_ms");
    link["last_synced_at"] = isoTimestamp(finished);
    link["next_sync_at"] = nextSyncAt(link.at("schedule").get<std::string>(), finished);
    // Every course in state.courses gets the same last_sync_at, whatever the selection.
    for (Json &course : state.courses)
        course["last_sync_at"] = isoTimestamp(finished);
}

Json MoodleRoutes::dashboardStatus(StudyState &state, const std::string &userId)
{
    settleSync(state, userId);
    long long pending = 0;
    // Courseware waiting to be processed is counted across all coursewares and is reported even
    // when not connected.
    for (const Json &unit : state.coursewares)
        if (unit.value("_pending", false))
            ++pending;
    auto it = state.moodle.find(userId);
    if (it == state.moodle.end() || it->second.at("status") != "connected")
        return Json{{"last_synced_at", nullptr}, {"pending_courseware", pending}, {"job", nullptr}};
    const Json &job = it->second.at("_job");
    return Json{{"last_synced_at", it->second.at("last_synced_at")},
                {"pending_courseware", pending},
                {"job", job.is_object() ? publicJson(job) : Json(nullptr)}};
}

Reply MoodleRoutes::connection(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    return Reply::json(connectionJson(link(call.userId)));
}

Reply MoodleRoutes::test(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string username = trimmed(requiredText(body, "username"));
    const std::string password = requiredText(body, "password");
    if (username.empty())
        throw ServiceError(422, kInvalidRequest);
    std::lock_guard lock(m_state.mutex);
    // A rejected password is a normal 200 reply with ok false here, while connect throws 422 for
    // it.
    if (password.empty() || password == kRejectedPassword)
        return Reply::json(Json{{"ok", false},
                                {"status", "moodle_credentials_rejected"},
                                {"message", "Moodle 用户名或密码无效。"},
                                {"courses", nullptr}});
    if (password == kPolicyPassword)
        throw ServiceError(409, "moodle_policy_acceptance_required");
    // The binding is checked before link, so a conflicting username is refused before link creates
    // or settles the record.
    checkBinding(call.userId, username);
    Json &found = link(call.userId);
    return Reply::json(
        Json{{"ok", true},
             {"status", "ok"},
             {"message", "已读取 " + std::to_string(found.at("_catalogue").size()) + " 门 Moodle 课程。"},
             {"courses", found.at("_catalogue")}});
}

Reply MoodleRoutes::connect(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string username = trimmed(requiredText(body, "username"));
    const std::string password = requiredText(body, "password");
    const std::string schedule = requiredText(body, "schedule");
    const std::vector<std::string> wanted = requiredTextList(body, "selected_course_ids");
    // Checked before the lock: an empty username or an unknown schedule gives 422.
    if (username.empty() || !knownSchedule(schedule))
        throw ServiceError(422, kInvalidRequest);
    std::lock_guard lock(m_state.mutex);
    if (password.empty() || password == kRejectedPassword)
        throw ServiceError(422, "moodle_credentials_rejected");
    if (password == kPolicyPassword)
        throw ServiceError(409, "moodle_policy_acceptance_required");
    checkBinding(call.userId, username);
    Json &found = link(call.userId);
    // The selection is applied to a copy and stored only after at least one course qualifies, so a
    // 422 leaves the stored catalogue and the connection status as they were.
    Json catalogue = found.at("_catalogue");
    long long chosen = 0;
    for (Json &course : catalogue) {
        const bool pick = course.value("is_available", true) &&
                          std::find(wanted.begin(), wanted.end(), course.at("id").get<std::string>()) != wanted.end();
        course["is_selected"] = pick;
        chosen += pick ? 1 : 0;
    }
    if (chosen == 0)
        throw ServiceError(422, "moodle_course_selection_required");
    found["status"] = "connected";
    found["_username"] = username;
    // Recording the binding now lets checkBinding enforce it even after a later disconnect.
    found["_bound_username"] = username;
    found["schedule"] = schedule;
    found["paused"] = false;
    found["selection_confirmed"] = true;
    // Counts from now; a manual schedule stores null.
    found["next_sync_at"] = nextSyncAt(schedule, std::chrono::system_clock::now());
    found["_catalogue"] = std::move(catalogue);
    return Reply::json(connectionJson(found));
}

Reply MoodleRoutes::updateSchedule(RouteCall &call)
{
    const Json body = call.jsonBody();
    // Both fields are optional, and a body with neither returns the record unchanged.
    const auto schedule = optionalText(body, "schedule");
    const auto paused = optionalBool(body, "paused");
    if (schedule && !knownSchedule(*schedule))
        throw ServiceError(422, kInvalidRequest);
    std::lock_guard lock(m_state.mutex);
    Json &found = connectedLink(call.userId);
    if (schedule) {
        found["schedule"] = *schedule;
        // A new schedule restarts the next run time from now; pausing alone keeps the stored time,
        // which connectionJson only hides.
        found["next_sync_at"] = nextSyncAt(*schedule, std::chrono::system_clock::now());
    }
    if (paused)
        found["paused"] = *paused;
    return Reply::json(connectionJson(found));
}

Reply MoodleRoutes::disconnect(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    Json &found = connectedLink(call.userId);
    // The credentials go; the binding, the catalogue and what was synced stay.
    found["_bound_username"] = found.value("_username", "");
    found.erase("_username");
    found["status"] = "not_connected";
    found["paused"] = false;
    found["next_sync_at"] = nullptr;
    // Clearing _job drops any run in progress; settleSync returns early on a null job.
    found["_job"] = nullptr;
    return Reply::noContent();
}

Reply MoodleRoutes::courses(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    const Json &found = connectedLink(call.userId);
    // Returns the raw catalogue, including courses that are no longer available.
    return Reply::json(Json{{"items", found.at("_catalogue")}, {"total", found.at("_catalogue").size()}});
}

Reply MoodleRoutes::selectCourses(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::vector<std::string> wanted = requiredTextList(body, "selected_course_ids");
    std::lock_guard lock(m_state.mutex);
    Json &found = connectedLink(call.userId);
    // As in connect, the changes go to a copy until the check for at least one chosen course
    // passes.
    Json catalogue = found.at("_catalogue");
    long long chosen = 0;
    for (Json &course : catalogue) {
        // A course that Moodle no longer offers cannot be chosen.
        const bool pick = course.value("is_available", true) &&
                          std::find(wanted.begin(), wanted.end(), course.at("id").get<std::string>()) != wanted.end();
        course["is_selected"] = pick;
        chosen += pick ? 1 : 0;
    }
    if (chosen == 0)
        throw ServiceError(422, "moodle_course_selection_required");
    found["_catalogue"] = std::move(catalogue);
    found["selection_confirmed"] = true;
    return Reply::json(catalogueJson(found));
}

Reply MoodleRoutes::refreshCatalogue(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    Json &found = connectedLink(call.userId);
    Json &catalogue = found["_catalogue"];
    // Reading the site again finds the course that the school opened since.
    const bool known =
        std::any_of(catalogue.begin(), catalogue.end(), [](const Json &course) { return course.at("id") == "m_1208"; });
    if (!known)
        catalogue.push_back(Json{{"id", "m_1208"},
                                 {"name", "临床药物治疗学（2024-2025-2）"},
                                 {"term", "2024-2025 学年第二学期"},
                                 {"is_archived", false},
                                 {"is_selected", false},
                                 {"is_available", true}});
    return Reply::json(catalogueJson(found));
}

Reply MoodleRoutes::sync(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    Json &found = connectedLink(call.userId);
    // A paused link, or one with no selected available course, is refused with 409.
    if (found.at("paused").get<bool>())
        throw ServiceError(409, "moodle_sync_paused");
    if (selectedCount(found.at("_catalogue")) == 0)
        throw ServiceError(409, "moodle_course_selection_required");
    const Json &current = found.at("_job");
    // A run that is under way is the answer to a second request.
    if (!current.is_object() || (current.at("state") != "queued" && current.at("state") != "running"))
        found["_job"] =
            Json{{"id", "ms_job_" + randomHex(4)}, {"state", "queued"},     {"progress", 0},
                 {"message", "已加入同步队列"},    {"error_code", nullptr}, {"_started_ms", nowMilliseconds()}};
    // Answers 202 whether a new job was started or the running one was returned.
    return Reply::json(Json{{"job", publicJson(found.at("_job"))}}, 202);
}

} // namespace studyservice
