/*
 * Builds and plays the scripted event runs that move a generation job through its pipeline stages.
 * pipelineRun turns a starting stage and a set of artifacts into an array of stream events, each
 * carrying a hidden "_effect". restart installs such a run on a job, and schedule gives due times
 * in milliseconds to the steps from the next unplayed one. advance then applies each due effect in
 * order and records how many steps have played in "_played". When a run runs out while the job is
 * still queued or running, settle moves the job to its "_end_state". The artifact builders make
 * the draft, outline and audit payloads that a run reports, and the draft builder seeds its figure
 * images into state storage.
 */
#include "AgentRun.h"

#include "SeedCatalogue.h"
#include "SeedMedia.h"

#include <algorithm>
#include <chrono>

namespace studyservice::agentrun {

namespace {

// What the stream says a stage does, in the student's language.
std::string stageWork(const std::string &stage)
{
    // An unknown stage name falls through the table and is returned unchanged, so the stream shows
    // the raw name.
    static const std::vector<std::pair<std::string, std::string>> work = {{"ingestion", "读取课件"},
                                                                          {"parse", "解析页面与版式"},
                                                                          {"visual_audit", "审核页面图像"},
                                                                          {"knowledge_plan", "规划知识单元"},
                                                                          {"lesson_write", "撰写课时正文"},
                                                                          {"quiz_generate", "生成练习题"},
                                                                          {"coverage_validate", "核对知识覆盖"},
                                                                          {"preview", "整理课时预览"},
                                                                          {"publish", "发布课时"}};
    for (const auto &[key, text] : work)
        if (key == stage)
            return text;
    return stage;
}

// Returns names.size() (9) for a name that is not a pipeline stage, so a pipelineRun started from
// such a name produces an empty run.
int stageIndex(const std::string &stage)
{
    const auto &names = stageNames();
    return int(std::find(names.begin(), names.end(), stage) - names.begin());
}

// Only queued and running jobs take further effects, so awaiting_approval, failed or any other
// state stops advance from playing more steps.
bool live(const Json &job)
{
    const Json &state = job.at("state");
    return state == "queued" || state == "running";
}

void applyEffect(StudyState &state, Json &job, const Json &effect)
{
    // These top-level fields are overwritten outright, while progress gets the rising-only rule
    // below.
    for (const char *key : {"state", "current_stage", "approval_state"})
        if (effect.contains(key))
            job[key] = effect.at(key);
    // Progress only rises: a run picked up in the middle does not step back.
    if (effect.contains("progress"))
        job["progress"] = std::max(job.at("progress").get<int>(), effect.at("progress").get<int>());
    if (effect.contains("stage")) {
        const Json &change = effect.at("stage");
        // Every stage entry whose name matches is updated, and an existing output is kept when the
        // change carries none.
        for (Json &stage : job["stages"]) {
            if (stage.at("stage_name") != change.at("name"))
                continue;
            stage["state"] = change.at("state");
            if (change.contains("output"))
                stage["output"] = change.at("output");
        }
    }
    if (effect.contains("artifact")) {
        const Json &artifact = effect.at("artifact");
        Json &list = job["artifacts"];
        // Artifacts are keyed by id, so a repeat replaces the earlier entry in place and keeps the
        // list order.
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const Json &existing) { return existing.at("id") == artifact.at("id"); });
        if (same != list.end())
            *same = artifact;
        else
            list.push_back(artifact);
    }
    // Threads are matched on their hidden "_job_id", so every thread attached to this job takes
    // the new state.
    if (effect.contains("thread_state"))
        for (auto &[id, thread] : state.agentThreads)
            if (thread.at("_job_id") == job.at("id"))
                thread["state"] = effect.at("thread_state");
}

// Where a run that never said how it ends leaves its job.
void settle(Json &job)
{
    // The job must carry "_end_state". A failed job keeps its progress, and any other end state
    // pins progress to 90 even if it was higher. For example, "succeeded" gives progress 90 and
    // current_stage preview with the stages untouched, because only awaiting_approval rewrites the
    // stage states.
    job["state"] = job.at("_end_state");
    job["progress"] = job.at("_end_state") == "failed" ? job.at("progress") : Json(90);
    job["current_stage"] = "preview";
    if (job.at("_end_state") == "awaiting_approval") {
        job["approval_state"] = "pending";
        for (Json &s : job["stages"])
            s["state"] = s.at("stage_name") == "publish"   ? "pending"
                         : s.at("stage_name") == "preview" ? "awaiting_approval"
                                                           : "succeeded";
    }
}

// Object id and path come from the owner and index, for example owner "job1" and index 0 give
// "obj_fig_job1_0" at "drafts/job1/figure-0.png". The image is pagePng(page), and the read URL is
// signed for 604800 seconds, which is seven days.
Json asset(StudyState &state, const std::string &owner, std::size_t index, int page, const std::string &alt)
{
    const std::string number = std::to_string(index);
    const std::string key = seedObject(state, "obj_fig_" + owner + "_" + number,
                                       "drafts/" + owner + "/figure-" + number + ".png", "image/png", pagePng(page));
    return Json{{"object_key", key},
                {"mime_type", "image/png"},
                {"page", page},
                {"alt", alt},
                {"url", state.signedReadUrl(key, 7 * 24 * 3600)}};
}

} // namespace

// Positions in this list drive stageIndex, the progress percentages and the order in which
// pipelineRun plays stages, so reordering it changes all three.
const std::vector<std::string> &stageNames()
{
    static const std::vector<std::string> names = {"ingestion",         "parse",        "visual_audit",
                                                   "knowledge_plan",    "lesson_write", "quiz_generate",
                                                   "coverage_validate", "preview",      "publish"};
    return names;
}

// steady_clock has an unspecified epoch, so these values are only comparable with each other
// within the process and are not wall-clock times.
long long clockMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "data" is what the stream shows, and "_effect" is what applyEffect does to the job when the step
// plays.
Json step(const std::string &eventType, Json data, Json effect)
{
    return Json{{"event_type", eventType}, {"data", std::move(data)}, {"_effect", std::move(effect)}};
}

DraftText draftTextFor(const std::string &unitTitle)
{
    DraftText text;
    text.lessonTitle = unitTitle;
    text.summary = "根据《" + unitTitle + "》课件生成的课时：原页讲解、知识单元与要点小结。";
    text.objectives = {"说出《" + unitTitle + "》的核心概念", "能结合课件原页复述关键机制"};
    text.figureAlts = {"课件第 2 页", "核心概念示意图", "本章要点归纳图"};
    text.pageHeading = "课件导读";
    text.pageBody = "本页概括了《" + unitTitle + "》的学习脉络：先明确概念，再看机制与实例，最后归纳要点。";
    text.pagePages = "2";
    text.unitHeading = "核心概念";
    text.unitBody = "本单元把课件中的关键概念逐条展开。";
    text.unitPages = "3-6";
    text.unitBlocks = {"先看概念的定义与适用范围，示意图标出了各要素之间的关系。",
                       "对照课件原页，可以看到教师强调的条件与例外。"};
    text.plainHeading = "要点小结";
    text.plainBody = "复习时抓住概念、机制与典型例子三条主线，再用练习检验是否掌握。";
    text.plainPages = "7";
    text.backMatter = "课件封底与参考资料。";
    text.points = {{"核心概念", "本章最基本的定义与适用范围。"}, {"关键机制", "概念背后的作用过程与条件。"}};
    return text;
}

Json lessonDraftArtifact(StudyState &state, const std::string &jobId, const DraftText &text,
                         const std::string &updatedAt)
{
    Json assets = Json::array();
    // A fourth or later figure alt reuses page 7 because of the min(i, 2) clamp.
    const int pages[] = {2, 4, 7};
    for (std::size_t i = 0; i < text.figureAlts.size(); ++i)
        assets.push_back(asset(state, jobId, i, pages[std::min<std::size_t>(i, 2)], text.figureAlts[i]));
    Json blocks = Json::array();
    // The first block shows figure 1, and every later block instead points back to page reference
    // 0.
    for (std::size_t i = 0; i < text.unitBlocks.size(); ++i) {
        Json block{{"body", text.unitBlocks[i]}};
        if (i == 0)
            block["image_index"] = 1;
        else
            block["page_reference_index"] = 0;
        blocks.push_back(std::move(block));
    }
    // Of the four sections, only the first and third carry image indexes (0 and 2). The last one
    // has no heading and starts collapsed.
    const Json sections = Json::array({
        Json{{"heading", text.pageHeading},
             {"body", text.pageBody},
             {"source_pages", text.pagePages},
             {"image_index", 0},
             {"layout", "original_page"},
             {"collapsed", false}},
        Json{{"heading", text.unitHeading},
             {"body", text.unitBody},
             {"source_pages", text.unitPages},
             {"layout", "knowledge_unit"},
             {"collapsed", false},
             {"blocks", std::move(blocks)}},
        Json{{"heading", text.plainHeading},
             {"body", text.plainBody},
             {"source_pages", text.plainPages},
             {"image_index", 2}},
        Json{{"body", text.backMatter}, {"collapsed", true}},
    });
    Json points = Json::array();
    for (const auto &[title, explanation] : text.points)
        points.push_back(Json{{"title", title}, {"explanation", explanation}});
    Json objectives = Json::array();
    for (const std::string &objective : text.objectives)
        objectives.push_back(objective);
    // The id is the job id plus "_draft", so a rebuilt draft for the same job replaces the earlier
    // artifact through applyEffect rather than adding a second one.
    return Json{{"id", jobId + "_draft"},
                {"artifact_type", "lesson_draft"},
                {"title", "课时草稿：" + text.lessonTitle},
                {"state", "ready"},
                {"content", Json{{"summary", text.summary},
                                 {"knowledge_points", std::move(points)},
                                 {"content", Json{{"objectives", std::move(objectives)},
                                                  {"sections", sections},
                                                  {"assets", std::move(assets)}}}}},
                {"updated_at", updatedAt}};
}

Json knowledgeOutlineArtifact(const std::string &jobId, const DraftText &text, const std::string &updatedAt)
{
    Json units = Json::array();
    for (const auto &[title, explanation] : text.points)
        units.push_back(Json{{"title", title}, {"rationale", explanation}});
    // The outline has one unit per knowledge point plus one closing unit named after the summary
    // heading.
    units.push_back(Json{{"title", text.plainHeading}, {"rationale", "把本章内容归纳成便于复习的要点。"}});
    return Json{{"id", jobId + "_outline"},
                {"artifact_type", "knowledge_outline"},
                {"title", "知识大纲"},
                {"state", "ready"},
                {"content", Json{{"units", std::move(units)}, {"ai_review_enabled", true}}},
                {"updated_at", updatedAt}};
}

Json visualAuditArtifact(const std::string &jobId, int approvedPages, const std::string &updatedAt)
{
    return Json{{"id", jobId + "_audit"},
                {"artifact_type", "visual_audit"},
                {"title", "页面图像审核"},
                {"state", "ready"},
                {"content", Json{{"policy", "original-pages-v4"},
                                 {"ai_review_enabled", true},
                                 {"ai_review_status", "passed"},
                                 {"approved_count", approvedPages},
                                 {"rejected_count", 0}}},
                {"updated_at", updatedAt}};
}

// Stage index i starts at 5+10i, reports 8+10i mid-stage when progress events are on, and
// completes at 10+10i. For example, lesson_write (i=4) gives 45, 48 and 50. Preview (i=7) starts
// at 75, then jumps to 90 and awaits approval. Publish is never played, so a run starting from
// "publish" is empty.
Json pipelineRun(const std::string &from, const Json &artifacts, bool withProgressEvents)
{
    // Only parse, visual_audit and lesson_write map to an artifact type, and any other stage looks
    // for an empty type. The first artifact of the matching type is the one reported.
    auto madeAfter = [&](const std::string &stage) -> const Json * {
        const char *type = stage == "parse"          ? "knowledge_outline"
                           : stage == "visual_audit" ? "visual_audit"
                           : stage == "lesson_write" ? "lesson_draft"
                                                     : "";
        for (const Json &artifact : artifacts)
            if (artifact.at("artifact_type") == type)
                return &artifact;
        return nullptr;
    };
    Json run = Json::array();
    const auto &names = stageNames();
    for (int i = stageIndex(from); i < int(names.size()); ++i) {
        const std::string &name = names[i];
        if (name == "publish")
            break;
        run.push_back(step("stage_started", Json{{"stage", name}, {"message", "开始" + stageWork(name)}},
                           Json{{"state", "running"},
                                {"current_stage", name},
                                {"progress", 5 + 10 * i},
                                {"stage", Json{{"name", name}, {"state", "running"}}}}));
        // Preview emits approval_required instead of completing and ends the run, so the job and
        // its threads wait in awaiting_approval.
        if (name == "preview") {
            run.push_back(step("approval_required",
                               Json{{"stage", name}, {"message", "课时草稿已生成，等待你确认发布"}},
                               Json{{"state", "awaiting_approval"},
                                    {"approval_state", "pending"},
                                    {"progress", 90},
                                    {"stage", Json{{"name", name}, {"state", "awaiting_approval"}}},
                                    {"thread_state", "awaiting_approval"}}));
            break;
        }
        if (withProgressEvents)
            run.push_back(step("stage_progress", Json{{"stage", name}, {"message", stageWork(name) + "进行中"}},
                               Json{{"progress", 8 + 10 * i}}));
        run.push_back(
            step("stage_completed", Json{{"stage", name}, {"message", "完成" + stageWork(name)}},
                 Json{{"progress", 10 + 10 * i},
                      {"stage", Json{{"name", name}, {"state", "succeeded"}, {"output", Json{{"summary", "完成"}}}}}}));
        if (const Json *artifact = madeAfter(name)) {
            // No "stage" in the data: the event is about the artifact, not the stage.
            run.push_back(step("artifact_updated",
                               Json{{"artifact_id", artifact->at("id")},
                                    {"artifact_type", artifact->at("artifact_type")},
                                    {"title", artifact->at("title")},
                                    {"message", "已生成：" + artifact->at("title").get<std::string>()}},
                               Json{{"artifact", *artifact}}));
        }
    }
    return run;
}

// A step with a null due time blocks every step after it, so a run plays only as far as schedule
// gave offsets. Once every step has played, a still-live job is settled and loses "_due_ms", so
// later calls skip it.
void advance(StudyState &state)
{
    const long long now = clockMilliseconds();
    for (auto &[id, job] : state.agentJobs) {
        if (!job.contains("_due_ms"))
            continue;
        const Json &run = job.at("_run");
        const Json &due = job.at("_due_ms");
        std::size_t next = nextStep(job);
        // The loop stops at the first step that is not yet due or has no due time, or as soon as
        // an effect leaves the job no longer live.
        while (next < run.size() && live(job) && due.at(next).is_number() && due.at(next).get<long long>() <= now)
            applyEffect(state, job, run.at(next++).value("_effect", Json::object()));
        job["_played"] = next;
        if (next >= run.size()) {
            if (live(job))
                settle(job);
            job.erase("_due_ms");
        }
    }
}

// Offsets go to consecutive steps starting at the next unplayed one, and all other steps get null.
// For example, with a 5-step run, _played 2 and offsets {0, 500}, due becomes [null, null, origin,
// origin+500, null]. Any earlier schedule is replaced.
void schedule(Json &job, long long origin, const std::vector<long long> &offsets)
{
    const std::size_t size = job.at("_run").size();
    Json due = Json::array();
    for (std::size_t i = 0; i < size; ++i)
        due.push_back(nullptr);
    std::size_t next = nextStep(job);
    for (long long offset : offsets) {
        if (next >= size)
            break;
        due[next++] = origin + offset;
    }
    job["_due_ms"] = std::move(due);
}

// Dropping "_due_ms" means nothing in the new run plays until schedule is called again.
void restart(Json &job, Json run)
{
    job["_run"] = std::move(run);
    job["_played"] = 0;
    job.erase("_due_ms");
}

// A job that has never played counts from step 0.
std::size_t nextStep(const Json &job)
{
    return job.value("_played", std::size_t(0));
}

} // namespace studyservice::agentrun
