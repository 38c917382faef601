#include "AgentRoutes.h"

namespace studyservice {

namespace {

const std::vector<const char *> kStages = {"ingestion", "parse", "visual_audit", "knowledge_plan", "lesson_write",
                                           "quiz_generate", "coverage_validate", "preview", "publish"};

std::string now(bool milliseconds = false)
{
    return isoTimestamp(std::chrono::system_clock::now(), milliseconds);
}

} // namespace

AgentRoutes::AgentRoutes(StudyState &state)
    : m_state(state)
{
}

void AgentRoutes::registerRoutes(Router &router)
{
    router.add("GET", "logical-courseware", Access::SignedIn, [this](RouteCall &call) { return coursewareList(call); });
    router.add("GET", "logical-courseware/{id}", Access::SignedIn, [this](RouteCall &call) { return courseware(call); });
    router.add("GET", "agent-threads", Access::SignedIn, [this](RouteCall &call) { return threadList(call); });
    router.add("POST", "agent-threads", Access::SignedIn, [this](RouteCall &call) { return createThread(call); });
    router.add("GET", "agent-threads/{id}", Access::SignedIn, [this](RouteCall &call) { return thread(call); });
    router.add("POST", "agent-threads/{id}/messages", Access::SignedIn,
               [this](RouteCall &call) { return postMessage(call); });
    for (const char *action : {"cancel", "publish", "retry"}) {
        router.add("POST", std::string("agent-jobs/{id}/") + action, Access::SignedIn,
                   [this, action](RouteCall &call) { return jobAction(call, action); });
    }
    router.add("GET", "agent-jobs/{id}/events", Access::SignedIn, [this](RouteCall &call) { return jobEvents(call); });
}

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

Json AgentRoutes::jobJson(const std::string &jobId) const
{
    return publicJson(m_state.agentJobs.at(jobId));
}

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
    for (const Json &unit : m_state.coursewares)
        if (unit.at("id") == thread.at("logical_courseware_id"))
            out["courseware"] = coursewareJson(unit);
    const Json &jobId = thread.at("_job_id");
    out["latest_job"] = jobId.is_null() ? Json(nullptr) : jobJson(jobId.get<std::string>());
    out["stream_url"] = jobId.is_null() ? Json(nullptr)
                                        : Json(m_state.publicBaseUrl + "/api/v1/agent-jobs/"
                                               + jobId.get<std::string>() + "/events");
    return out;
}

Reply AgentRoutes::coursewareList(RouteCall &call)
{
    const auto state = call.query("state");
    const auto courseId = call.query("course_id");
    std::lock_guard lock(m_state.mutex);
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
    const Json *unit = unitById(call.params.at(0));
    if (!unit)
        throw ServiceError(404, "logical_courseware_not_found");
    return Reply::json(coursewareJson(*unit));
}

Reply AgentRoutes::threadList(RouteCall &call)
{
    const auto unitId = call.query("logical_courseware_id");
    std::lock_guard lock(m_state.mutex);
    Json items = Json::array();
    for (const auto &[id, thread] : m_state.agentThreads)
        if (!unitId || thread.at("logical_courseware_id") == *unitId)
            items.push_back(threadJson(thread));
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

std::string AgentRoutes::startJob(Json &unit, const Json &spec)
{
    const std::string id = "job_" + randomHex(6);
    Json stages = Json::array();
    Json run = Json::array();
    for (const char *name : kStages) {
        stages.push_back(Json{{"id", id + "_" + name}, {"stage_name", name}, {"state", "pending"},
                              {"output", nullptr}, {"error_code", nullptr}});
        if (std::string(name) == "publish")
            continue;
        run.push_back(Json{{"event_type", "stage_started"}, {"stage", name}, {"message", std::string("开始：") + name}});
        run.push_back(Json{{"event_type", "stage_completed"}, {"stage", name}, {"message", std::string("完成：") + name}});
    }
    run.push_back(Json{{"event_type", "approval_required"}, {"stage", "preview"},
                       {"message", "课时草稿已生成，等待你确认发布"}});
    m_state.agentJobs[id] = Json{{"id", id},
                                 {"state", "queued"},
                                 {"current_stage", "ingestion"},
                                 {"progress", 0},
                                 {"error_code", nullptr},
                                 {"result_lesson_id", nullptr},
                                 {"approval_state", "not_requested"},
                                 {"stages", stages},
                                 {"artifacts", Json::array()},
                                 {"generation_spec", spec.is_object() ? spec : Json::object()},
                                 {"_run", run},
                                 {"_end_state", "awaiting_approval"}};
    unit["_job_id"] = id;
    return id;
}

Reply AgentRoutes::createThread(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string unitId = requiredText(body, "logical_courseware_id");
    const std::string mode = requiredText(body, "mode");
    std::lock_guard lock(m_state.mutex);
    Json *unit = unitById(unitId);
    if (!unit)
        throw ServiceError(404, "logical_courseware_not_found");
    const std::string id = "at_" + randomHex(6);
    Json messages = Json::array();
    Json jobId = nullptr;
    if (mode == "guided") {
        messages.push_back(Json{{"id", "am_" + randomHex(6)},
                                {"role", "agent"},
                                {"content", "我读完了《" + unit->at("title").get<std::string>()
                                                + "》。你希望课时侧重哪些内容？告诉我后我再开始生成。"},
                                {"created_at", now()}});
    } else {
        jobId = startJob(*unit, Json::object());
        messages.push_back(Json{{"id", "am_" + randomHex(6)}, {"role", "agent"},
                                {"content", "已开始生成课时，完成后会请你确认发布。"}, {"created_at", now()}});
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
    const Json spec = body.value("generation_spec", Json::object());
    if (!spec.is_object())
        throw ServiceError(422, kInvalidRequest);
    std::lock_guard lock(m_state.mutex);
    auto it = m_state.agentThreads.find(call.params.at(0));
    if (it == m_state.agentThreads.end())
        throw ServiceError(404, "agent_thread_not_found");
    Json &thread = it->second;
    if (!trimmed(text).empty())
        thread["messages"].push_back(
            Json{{"id", "am_" + randomHex(6)}, {"role", "user"}, {"content", text}, {"created_at", now()}});
    for (auto entry = spec.begin(); entry != spec.end(); ++entry)
        thread["generation_spec"][entry.key()] = entry.value();
    if (start) {
        Json *unit = unitById(thread.at("logical_courseware_id").get<std::string>());
        if (!thread.at("_job_id").is_null()) {
            const std::string state = jobById(thread.at("_job_id").get<std::string>()).at("state").get<std::string>();
            if (state == "queued" || state == "running" || state == "cancel_requested")
                throw ServiceError(409, "agent_job_already_running");
        }
        thread["_job_id"] = startJob(*unit, thread.at("generation_spec"));
        thread["state"] = "generating";
        thread["messages"].push_back(Json{{"id", "am_" + randomHex(6)}, {"role", "agent"},
                                          {"content", "收到，按这些要求开始生成。"}, {"created_at", now()}});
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
    Json &job = jobById(call.params.at(0));
    const std::string state = job.at("state").get<std::string>();
    if (action == "cancel") {
        if (state != "queued" && state != "running" && state != "awaiting_approval")
            throw ServiceError(409, "agent_job_not_running");
        job["state"] = "cancelled";
        job["error_code"] = "cancelled_by_user";
    } else if (action == "retry") {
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
        Json run = Json::array();
        for (const char *name : kStages) {
            if (std::string(name) == "publish")
                continue;
            run.push_back(Json{{"event_type", "stage_started"}, {"stage", name}, {"message", std::string("开始：") + name}});
            run.push_back(Json{{"event_type", "stage_completed"}, {"stage", name}, {"message", std::string("完成：") + name}});
        }
        run.push_back(Json{{"event_type", "approval_required"}, {"stage", "preview"},
                           {"message", "课时草稿已生成，等待你确认发布"}});
        job["_run"] = run;
        job["_end_state"] = "awaiting_approval";
    } else { // publish
        if (state != "awaiting_approval")
            throw ServiceError(409, "agent_job_not_awaiting_approval");
        // The unit the job belongs to gets a published lesson.
        for (Json &unit : m_state.coursewares) {
            if (unit.at("_job_id") != job.at("id"))
                continue;
            const std::string lessonId = "l_" + randomHex(5);
            const std::string courseId = unit.at("course_id").get<std::string>();
            const Json *course = m_state.courseById(courseId);
            m_state.lessons[lessonId] = Json{
                {"id", lessonId},
                {"course_id", courseId},
                {"title", unit.at("title")},
                {"summary", "由课件自动生成的课时。"},
                {"state", "published"},
                {"duration_min", 20},
                {"progress", 0},
                {"position", 99},
                {"source_name", unit.at("manifest").at("sources").empty()
                                    ? Json("课件")
                                    : unit.at("manifest").at("sources").at(0).at("filename")},
                {"source_pages", "1-20"},
                {"updated_at", now()},
                {"course_name", course ? course->at("name") : Json("")},
                {"course", Json{{"id", courseId}, {"name", course ? course->at("name") : Json("")}}},
                {"content", Json{{"objectives", Json::array({"掌握本章核心概念"})},
                                 {"sections", Json::array({Json{{"heading", "本章要点"},
                                                                {"body", "本课时由 Orvane 根据课件生成，请结合原课件复习。"}}})},
                                 {"assets", Json::array()}}},
                {"knowledge_points", Json::array()},
                {"quiz", Json::array()}};
            unit["lesson"] = Json{{"id", lessonId}, {"title", unit.at("title")}, {"state", "published"}};
            unit["_pending"] = false;
            job["result_lesson_id"] = lessonId;
        }
        job["state"] = "succeeded";
        job["approval_state"] = "approved";
        job["current_stage"] = "publish";
        job["progress"] = 100;
        for (Json &s : job["stages"])
            s["state"] = "succeeded";
    }
    return Reply::json(jobJson(job.at("id").get<std::string>()));
}

Reply AgentRoutes::jobEvents(RouteCall &call)
{
    const bool reducedMotion = call.prefersReducedMotion();
    std::lock_guard lock(m_state.mutex);
    Json &job = jobById(call.params.at(0));
    const auto pause = std::chrono::milliseconds(reducedMotion ? 0 : 250);
    std::vector<StreamChunk> chunks;
    chunks.push_back({": keep-alive\n\n", std::chrono::milliseconds(0)});
    int sequence = 1;
    auto event = [&](const std::string &type, const Json &data) {
        const Json value{{"id", "ev_" + randomHex(6)},
                         {"sequence", sequence++},
                         {"event_type", type},
                         {"data", data},
                         {"created_at", now(true)}};
        chunks.push_back({sseEvent("message", dumpJson(value)), pause});
    };
    const std::string state = job.at("state").get<std::string>();
    const bool live = state == "queued" || state == "running";
    if (state == "queued")
        event("run_created", Json{{"stage", "ingestion"}, {"message", "生成任务已创建"}});
    if (live) {
        int index = 0;
        const auto &run = job.at("_run");
        for (const Json &step : run) {
            event(step.at("event_type").get<std::string>(),
                  Json{{"stage", step.at("stage")}, {"message", step.at("message")}});
            if (++index % 3 == 0) {
                chunks.push_back({": keep-alive\n\n", pause});
                chunks.push_back({sseEvent("keep-alive", "{}"), std::chrono::milliseconds(0)});
            }
        }
        // The run plays out as it streams; a refetch afterwards sees where it ended.
        job["state"] = job.at("_end_state");
        job["progress"] = job.at("_end_state") == "failed" ? job.at("progress") : Json(90);
        job["current_stage"] = "preview";
        if (job.at("_end_state") == "awaiting_approval") {
            job["approval_state"] = "pending";
            for (Json &s : job["stages"])
                s["state"] = s.at("stage_name") == "publish" ? "pending"
                             : s.at("stage_name") == "preview" ? "awaiting_approval"
                                                               : "succeeded";
        }
    } else {
        // A job that is not running tells where it stands and the stream ends.
        const std::string type = state == "failed"              ? "error"
                                 : state == "awaiting_approval" ? "approval_required"
                                 : state == "cancelled"         ? "cancel_requested"
                                                                : "done";
        event(type, Json{{"stage", job.at("current_stage")}, {"message", "任务状态：" + state}});
    }
    chunks.push_back({": keep-alive\n\n", pause});
    chunks.push_back({sseEvent("keep-alive", "{}"), std::chrono::milliseconds(0)});
    return Reply::eventStream(std::move(chunks));
}

} // namespace studyservice
