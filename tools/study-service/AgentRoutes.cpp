/*
 * Serves the local study service's courseware units, agent threads and agent jobs, all kept as
 * JSON in StudyState and sent out through publicJson. A unit and a thread each point to their
 * latest job through "_job_id"; a thread points to its unit through "logical_courseware_id". Each
 * handler locks the state's mutex and calls agentrun::advance before reading, so jobs have moved
 * on by the clock before any reply is built. startJob creates a job with its planned run and
 * repoints the unit at it; jobEvents streams the rest of that run as server-sent events and
 * schedules each step to take effect on the job when its event is due.
 */
#include "AgentRoutes.h"

#include "AgentRun.h"

namespace studyservice {

namespace {

// Seconds-precision ISO time by default; the event stream asks for milliseconds.
std::string now(bool milliseconds = false)
{
    return isoTimestamp(std::chrono::system_clock::now(), milliseconds);
}

} // namespace

AgentRoutes::AgentRoutes(StudyState &state)
    : m_state(state)
{}

void AgentRoutes::registerRoutes(Router &router)
{
    router.add("GET", "logical-courseware", Access::SignedIn, [this](RouteCall &call) { return coursewareList(call); });
    router.add("GET", "logical-courseware/{id}", Access::SignedIn,
               [this](RouteCall &call) { return courseware(call); });
    router.add("GET", "agent-threads", Access::SignedIn, [this](RouteCall &call) { return threadList(call); });
    router.add("POST", "agent-threads", Access::SignedIn, [this](RouteCall &call) { return createThread(call); });
    router.add("GET", "agent-threads/{id}", Access::SignedIn, [this](RouteCall &call) { return thread(call); });
    router.add("POST", "agent-threads/{id}/messages", Access::SignedIn,
               [this](RouteCall &call) { return postMessage(call); });
    // The action is a string literal, so capturing the pointer by value stays valid for the
    // router's lifetime.
    for (const char *action : {"cancel", "publish", "retry"}) {
        router.add("POST", std::string("agent-jobs/{id}/") + action, Access::SignedIn,
                   [this, action](RouteCall &call) { return jobAction(call, action); });
    }
    router.add("GET", "agent-jobs/{id}/events", Access::SignedIn, [this](RouteCall &call) { return jobEvents(call); });
}

// Linear search over the units; returns null rather than throwing so callers choose their own 404
// code.
Json *AgentRoutes::unitById(const std::string &id)
{
    for (Json &unit : m_state.coursewares)
        if (unit.at("id") == id)
            return &unit;
    return nullptr;
}

Json &AgentRoutes::jobById(const std::string &id)
{
    auto it = m_state.agentJobs.find(id);
    if (it == m_state.agentJobs.end())
        throw ServiceError(404, "agent_job_not_found");
    return it->second;
}

// Uses at(), so the id must name an existing job; callers pass ids read from a unit or thread, or
// one just checked by jobById.
Json AgentRoutes::jobJson(const std::string &jobId) const
{
    return publicJson(m_state.agentJobs.at(jobId));
}

// A unit's latest_job carries only five fields of the job; the full job record appears on threads.
Json AgentRoutes::coursewareJson(const Json &unit) const
{
    Json out = publicJson(unit);
    const Json &jobId = unit.at("_job_id");
    if (jobId.is_null()) {
        out["latest_job"] = nullptr;
    } else {
        const Json &job = m_state.agentJobs.at(jobId.get<std::string>());
        out["latest_job"] = Json{{"id", job.at("id")},
                                 {"state", job.at("state")},
                                 {"current_stage", job.at("current_stage")},
                                 {"progress", job.at("progress")},
                                 {"error_code", job.at("error_code")}};
    }
    return out;
}

Json AgentRoutes::threadJson(const Json &thread) const
{
    Json out = publicJson(thread);
    // The loop does not stop at the first match; if two units shared an id, the last would win.
    for (const Json &unit : m_state.coursewares)
        if (unit.at("id") == thread.at("logical_courseware_id"))
            out["courseware"] = coursewareJson(unit);
    const Json &jobId = thread.at("_job_id");
    out["latest_job"] = jobId.is_null() ? Json(nullptr) : jobJson(jobId.get<std::string>());
    // The stream URL is absolute, built from the service's public base URL and the job id, and is
    // null when the thread has no job yet.
    out["stream_url"] =
        jobId.is_null() ? Json(nullptr)
                        : Json(m_state.publicBaseUrl + "/api/v1/agent-jobs/" + jobId.get<std::string>() + "/events");
    return out;
}

// "pending" keeps only units marked _pending, "published" keeps the rest, and any other state
// value filters nothing.
Reply AgentRoutes::coursewareList(RouteCall &call)
{
    const auto state = call.query("state");
    const auto courseId = call.query("course_id");
    std::lock_guard lock(m_state.mutex);
    agentrun::advance(m_state);
    Json items = Json::array();
    for (const Json &unit : m_state.coursewares) {
        if (state && *state == "pending" && !unit.value("_pending", false))
            continue;
        if (state && *state == "published" && unit.value("_pending", false))
            continue;
        if (courseId && unit.at("course_id") != *courseId)
            continue;
        items.push_back(coursewareJson(unit));
    }
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Reply AgentRoutes::courseware(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    agentrun::advance(m_state);
    const Json *unit = unitById(call.params.at(0));
    if (!unit)
        throw ServiceError(404, "logical_courseware_not_found");
    return Reply::json(coursewareJson(*unit));
}

Reply AgentRoutes::threadList(RouteCall &call)
{
    const auto unitId = call.query("logical_courseware_id");
    std::lock_guard lock(m_state.mutex);
    agentrun::advance(m_state);
    Json items = Json::array();
    // Threads come out in the map's key order, not by creation time.
    for (const auto &[id, thread] : m_state.agentThreads)
        if (!unitId || thread.at("logical_courseware_id") == *unitId)
            items.push_back(threadJson(thread));
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Json AgentRoutes::newRun(const std::string &jobId, const Json &unit)
{
    const agentrun::DraftText text = agentrun::draftTextFor(unit.at("title").get<std::string>());
    const std::string updated = now();
    // Pages are summed over the manifest's sources, a missing count adding 0: sources of 12 and 8
    // pages give 20 for the visual audit.
    int pages = 0;
    for (const Json &source : unit.at("manifest").at("sources"))
        pages += source.value("source_pages", 0);
    const Json artifacts = Json::array({agentrun::knowledgeOutlineArtifact(jobId, text, updated),
                                        agentrun::visualAuditArtifact(jobId, pages, updated),
                                        agentrun::lessonDraftArtifact(m_state, jobId, text, updated)});
    return agentrun::pipelineRun("ingestion", artifacts);
}

std::string AgentRoutes::startJob(Json &unit, const Json &spec)
{
    const std::string id = "job_" + randomHex(6);
    Json stages = Json::array();
    // One pending stage per name from agentrun::stageNames, each id formed as
    // "<jobId>_<stageName>".
    for (const std::string &name : agentrun::stageNames())
        stages.push_back(Json{{"id", id + "_" + name},
                              {"stage_name", name},
                              {"state", "pending"},
                              {"output", nullptr},
                              {"error_code", nullptr}});
    // A new job starts queued at 0% with approval not requested; a non-object spec is stored as an
    // empty object.
    Json &job = m_state.agentJobs[id] = Json{{"id", id},
                                             {"state", "queued"},
                                             {"current_stage", "ingestion"},
                                             {"progress", 0},
                                             {"error_code", nullptr},
                                             {"result_lesson_id", nullptr},
                                             {"approval_state", "not_requested"},
                                             {"stages", stages},
                                             {"artifacts", Json::array()},
                                             {"generation_spec", spec.is_object() ? spec : Json::object()},
                                             {"_end_state", "awaiting_approval"}};
    // Repointing the unit after the restart makes this the unit's latest job; an older job of the
    // unit no longer matches its _job_id.
    agentrun::restart(job, newRun(id, unit));
    unit["_job_id"] = id;
    return id;
}

Reply AgentRoutes::createThread(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string unitId = requiredText(body, "logical_courseware_id");
    const std::string mode = requiredText(body, "mode");
    std::lock_guard lock(m_state.mutex);
    agentrun::advance(m_state);
    Json *unit = unitById(unitId);
    if (!unit)
        throw ServiceError(404, "logical_courseware_not_found");
    const std::string id = "at_" + randomHex(6);
    Json messages = Json::array();
    Json jobId = nullptr;
    // Only "guided" waits for the student; any other mode text starts a job at once and the thread
    // begins as "generating".
    if (mode == "guided") {
        messages.push_back(Json{{"id", "am_" + randomHex(6)},
                                {"role", "agent"},
                                {"content", "我读完了《" + unit->at("title").get<std::string>() +
                                                "》。你希望课时侧重哪些内容？告诉我后我再开始生成。"},
                                {"created_at", now()}});
    } else {
        jobId = startJob(*unit, Json::object());
        messages.push_back(Json{{"id", "am_" + randomHex(6)},
                                {"role", "agent"},
                                {"content", "已开始生成课时，完成后会请你确认发布。"},
                                {"created_at", now()}});
    }
    Json &thread = m_state.agentThreads[id] = Json{{"id", id},
                                                   {"logical_courseware_id", unitId},
                                                   {"mode", mode},
                                                   {"title", unit->at("title")},
                                                   {"state", mode == "guided" ? "conversing" : "generating"},
                                                   {"generation_spec", Json::object()},
                                                   {"messages", messages},
                                                   {"_job_id", jobId},
                                                   {"_created", now()}};
    return Reply::json(threadJson(thread));
}

Reply AgentRoutes::thread(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    agentrun::advance(m_state);
    auto it = m_state.agentThreads.find(call.params.at(0));
    if (it == m_state.agentThreads.end())
        throw ServiceError(404, "agent_thread_not_found");
    return Reply::json(threadJson(it->second));
}

Reply AgentRoutes::postMessage(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string text = requiredText(body, "message");
    const bool start = requiredBool(body, "start_generation");
    // An absent spec defaults to an empty object; a present spec that is not an object is refused
    // with 422.
    const Json spec = body.value("generation_spec", Json::object());
    if (!spec.is_object())
        throw ServiceError(422, kInvalidRequest);
    std::lock_guard lock(m_state.mutex);
    agentrun::advance(m_state);
    auto it = m_state.agentThreads.find(call.params.at(0));
    if (it == m_state.agentThreads.end())
        throw ServiceError(404, "agent_thread_not_found");
    Json &thread = it->second;
    // A blank or whitespace-only message is not stored, but the agent's reply below is still
    // appended.
    if (!trimmed(text).empty())
        thread["messages"].push_back(
            Json{{"id", "am_" + randomHex(6)}, {"role", "user"}, {"content", text}, {"created_at", now()}});
    // Spec keys merge shallowly into the thread's spec; a key sent again overwrites the earlier
    // value.
    for (auto entry = spec.begin(); entry != spec.end(); ++entry)
        thread["generation_spec"][entry.key()] = entry.value();
    if (start) {
        Json *unit = unitById(thread.at("logical_courseware_id").get<std::string>());
        if (!thread.at("_job_id").is_null()) {
            const std::string state = jobById(thread.at("_job_id").get<std::string>()).at("state").get<std::string>();
            // Only a job that is still queued, running or cancelling blocks a new one; a job
            // awaiting approval or finished lets the thread start another.
            if (state == "queued" || state == "running" || state == "cancel_requested")
                throw ServiceError(409, "agent_job_already_running");
        }
        thread["_job_id"] = startJob(*unit, thread.at("generation_spec"));
        thread["state"] = "generating";
        thread["messages"].push_back(Json{{"id", "am_" + randomHex(6)},
                                          {"role", "agent"},
                                          {"content", "收到，按这些要求开始生成。"},
                                          {"created_at", now()}});
    } else {
        thread["messages"].push_back(Json{{"id", "am_" + randomHex(6)},
                                          {"role", "agent"},
                                          {"content", "明白了。还有别的要求吗？准备好后点“开始生成”。"},
                                          {"created_at", now()}});
    }
    return Reply::json(threadJson(thread));
}

Reply AgentRoutes::jobAction(RouteCall &call, const std::string &action)
{
    std::lock_guard lock(m_state.mutex);
    agentrun::advance(m_state);
    Json &job = jobById(call.params.at(0));
    const std::string state = job.at("state").get<std::string>();
    if (action == "cancel") {
        // "cancel_requested" is not accepted here, so cancelling twice gives 409 on the second
        // call.
        if (state != "queued" && state != "running" && state != "awaiting_approval")
            throw ServiceError(409, "agent_job_not_running");
        job["state"] = "cancelled";
        job["error_code"] = "cancelled_by_user";
    } else if (action == "retry") {
        // Retry resets state, error, progress, stage and every stage's state, so the replay starts
        // from ingestion as a new job would.
        if (state != "failed" && state != "cancelled")
            throw ServiceError(409, "agent_job_not_retryable");
        job["state"] = "queued";
        job["error_code"] = nullptr;
        job["progress"] = 0;
        job["current_stage"] = "ingestion";
        for (Json &s : job["stages"]) {
            s["state"] = "pending";
            s["error_code"] = nullptr;
        }
        // An older job of a unit that has started another one since plays the pipeline without artifacts.
        agentrun::restart(job, agentrun::pipelineRun("ingestion", Json::array()));
        for (Json &unit : m_state.coursewares)
            if (unit.at("_job_id") == job.at("id"))
                agentrun::restart(job, newRun(job.at("id").get<std::string>(), unit));
        job["approval_state"] = "not_requested";
        markThreads(job.at("id").get<std::string>(), "generating");
        job["_end_state"] = "awaiting_approval";
    } else { // publish
        // Publishing only works from awaiting_approval; a job no unit points to any more is still
        // marked succeeded, but no lesson is made and result_lesson_id stays null.
        if (state != "awaiting_approval")
            throw ServiceError(409, "agent_job_not_awaiting_approval");
        // The unit the job belongs to gets a published lesson.
        for (Json &unit : m_state.coursewares) {
            if (unit.at("_job_id") != job.at("id"))
                continue;
            const std::string lessonId = "l_" + randomHex(5);
            // The lesson is stored in the shared lessons map as well as referenced from the unit,
            // and the unit leaves the pending filter.
            m_state.lessons[lessonId] = publishedLesson(lessonId, unit, job);
            unit["lesson"] = Json{{"id", lessonId}, {"title", unit.at("title")}, {"state", "published"}};
            unit["_pending"] = false;
            job["result_lesson_id"] = lessonId;
        }
        job["state"] = "succeeded";
        job["approval_state"] = "approved";
        markThreads(job.at("id").get<std::string>(), "completed");
        job["current_stage"] = "publish";
        job["progress"] = 100;
        for (Json &s : job["stages"])
            s["state"] = "succeeded";
    }
    return Reply::json(jobJson(job.at("id").get<std::string>()));
}

Json AgentRoutes::publishedLesson(const std::string &lessonId, const Json &unit, const Json &job)
{
    const std::string courseId = unit.at("course_id").get<std::string>();
    const Json *course = m_state.courseById(courseId);
    // A unit whose course has been removed still publishes, with an empty course name.
    const Json courseName = course ? course->at("name") : Json("");
    const Json &sources = unit.at("manifest").at("sources");
    Json lesson{{"id", lessonId},
                {"course_id", courseId},
                {"title", unit.at("title")},
                {"summary", "由课件自动生成的课时。"},
                {"state", "published"},
                {"duration_min", 20},
                {"progress", 0},
                {"position", 99},
                {"source_name", sources.empty() ? Json("课件") : sources.at(0).at("filename")},
                {"source_pages", "1-20"},
                {"updated_at", now()},
                {"course_name", courseName},
                {"course", Json{{"id", courseId}, {"name", courseName}}},
                {"content",
                 Json{{"objectives", Json::array({"掌握本章核心概念"})},
                      {"sections", Json::array({Json{{"heading", "本章要点"},
                                                     {"body", "本课时由 Orvane 根据课件生成，请结合原课件复习。"}}})},
                      {"assets", Json::array()}}},
                {"knowledge_points", Json::array()},
                {"quiz", Json::array()}};
    // The student approved the draft: the lesson is that draft, figures and all.
    for (const Json &artifact : job.at("artifacts")) {
        // Only lesson_draft artifacts whose content is an object count; if there are several, the
        // last one's fields win.
        if (artifact.at("artifact_type") != "lesson_draft" || !artifact.at("content").is_object())
            continue;
        const Json &draft = artifact.at("content");
        if (draft.contains("content") && draft.at("content").is_object())
            lesson["content"] = draft.at("content");
        if (draft.contains("summary"))
            lesson["summary"] = draft.at("summary");
        Json points = Json::array();
        int position = 1;
        // Non-object points are skipped without using up a number: points [object, "x", object]
        // become positions 1 and 2, with ids kp_<lessonId>_1 and kp_<lessonId>_2.
        for (const Json &point : draft.value("knowledge_points", Json::array())) {
            if (!point.is_object())
                continue;
            points.push_back(Json{{"id", "kp_" + lessonId + "_" + std::to_string(position)},
                                  {"title", point.value("title", "知识点")},
                                  {"explanation", point.value("explanation", "")},
                                  {"source_pages", point.value("source_pages", "")},
                                  {"position", position}});
            ++position;
        }
        lesson["knowledge_points"] = std::move(points);
    }
    return lesson;
}

// Every thread whose latest job is this one moves together; threads pointing at older jobs keep
// their state.
void AgentRoutes::markThreads(const std::string &jobId, const std::string &threadState)
{
    for (auto &[id, thread] : m_state.agentThreads)
        if (thread.at("_job_id") == jobId)
            thread["state"] = threadState;
}

Reply AgentRoutes::jobEvents(RouteCall &call)
{
    // Read before the lock; with reduced motion every pause is 0 and all chunks go out back to
    // back.
    const bool reducedMotion = call.prefersReducedMotion();
    std::lock_guard lock(m_state.mutex);
    agentrun::advance(m_state);
    Json &job = jobById(call.params.at(0));
    const auto pause = std::chrono::milliseconds(reducedMotion ? 0 : 250);
    std::vector<StreamChunk> chunks;
    // When each chunk goes out, counted from now: the writer waits each chunk's pause after the one before.
    long long elapsed = 0;
    auto add = [&](std::string bytes, std::chrono::milliseconds delay) {
        elapsed += delay.count();
        chunks.push_back({std::move(bytes), delay});
    };
    add(": keep-alive\n\n", std::chrono::milliseconds(0));
    // Sequence numbers restart at 1 on every connection, not per job.
    int sequence = 1;
    auto event = [&](const std::string &type, const Json &data) {
        const Json value{{"id", "ev_" + randomHex(6)},
                         {"sequence", sequence++},
                         {"event_type", type},
                         {"data", data},
                         {"created_at", now(true)}};
        add(sseEvent("message", dumpJson(value)), pause);
    };
    const std::string state = job.at("state").get<std::string>();
    const bool live = state == "queued" || state == "running";
    if (state == "queued")
        event("run_created", Json{{"stage", "ingestion"}, {"message", "生成任务已创建"}});
    if (live) {
        // The rest of the run plays as it streams: each step takes effect on the job when its event
        // is due, so a refetch in the middle sees the middle.
        const long long origin = agentrun::clockMilliseconds();
        std::vector<long long> due;
        const auto &run = job.at("_run");
        int index = 0;
        // nextStep skips steps already applied, so a stream opened in mid-run plays only what
        // remains.
        for (std::size_t i = agentrun::nextStep(job); i < run.size(); ++i) {
            const Json &step = run.at(i);
            event(step.at("event_type").get<std::string>(), step.at("data"));
            // The due time is the event's own send time, so the job catches up with each event
            // just as the client receives it.
            due.push_back(elapsed);
            // Every third step is followed by a comment line and a keep-alive event, only the
            // comment adding a pause.
            if (++index % 3 == 0) {
                add(": keep-alive\n\n", pause);
                add(sseEvent("keep-alive", "{}"), std::chrono::milliseconds(0));
            }
        }
        // Hands the due times to the job; later calls to agentrun::advance apply each step once
        // its time has passed.
        agentrun::schedule(job, origin, due);
    } else {
        // A job that is not running tells where it stands and the stream ends.
        const std::string type = state == "failed"              ? "error"
                                 : state == "awaiting_approval" ? "approval_required"
                                 : state == "cancelled"         ? "cancel_requested"
                                                                : "done";
        event(type, Json{{"stage", job.at("current_stage")}, {"message", "任务状态：" + state}});
    }
    // Every stream ends with a keep-alive pair after one last pause, live or not.
    add(": keep-alive\n\n", pause);
    add(sseEvent("keep-alive", "{}"), std::chrono::milliseconds(0));
    return Reply::eventStream(std::move(chunks));
}

} // namespace studyservice
