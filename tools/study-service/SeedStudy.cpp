/*
 * Seeds the study half of the demo world: courses, published lessons with figures and quizzes,
 * answered attempts and due review cards. It also seeds courseware units with generation jobs and
 * agent threads, a course mid-generation, deadlines, notebooks, the course-catalogue link and a
 * week of statistics. The local builders return Json and, where they draw figures, also store
 * image objects through seedObject. seedStudy relies on a fixed order: lessons before the review
 * cards that read them, units before jobs are attached by index, and courses before the week
 * summary.
 */
#include "SeedCatalogue.h"

#include "AgentRun.h"
#include "SeedMedia.h"

namespace studyservice {

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

constexpr const char *kDemo = "u_linzhixia";

// Every course starts in the same term with a healthy sync, no lessons counted and no deadline.
// Progress and mastery are percentages, and `points` is the knowledge-point count that the week
// summary scales by mastery.
Json course(const char *id, const char *name, const char *code, const char *description, const char *gradient,
            int progress, int mastery, int pending, int points)
{
    return Json{{"id", id},
                {"name", name},
                {"code", code},
                {"term", "2024-2025 学年第二学期"},
                {"description", description},
                {"cover_gradient", gradient},
                {"progress", progress},
                {"mastery", mastery},
                {"lessons_count", 0},
                {"pending_count", pending},
                {"last_sync_at", nullptr},
                {"sync_status", "healthy"},
                {"next_deadline", nullptr},
                {"knowledge_point_count", points}};
}

// `answer` is a zero-based index into `options`, `kp` is the id of the knowledge point the
// question tests, and `pages` is a page-range string.
struct QuizSeed
{
    const char *id;
    const char *kp;
    const char *prompt;
    std::vector<const char *> options;
    int answer;
    const char *explanation;
    const char *difficulty;
    const char *pages;
};

// A knowledge point without its position; lesson() numbers the points from their order in the
// list.
struct KpSeed
{
    const char *id;
    const char *title;
    const char *explanation;
    const char *pages;
};

struct SectionSeed
{
    const char *heading;
    const char *body;
    const char *pages;
    // Only values of 0 or more are written out as image_index.
    int image; // -1: none
};

// Assembles a published lesson. For each figure alt text it also stores a drawn page image and
// builds a one-week signed link, so calling it twice with the same id overwrites those objects.
// Quiz answers go into `_answer` next to the public fields.
Json lesson(StudyState &state, const char *id, const char *courseId, const char *courseName, const char *title,
            const char *summary, int duration, int progress, int position, const char *source, const char *pages,
            std::string updatedAt, const std::vector<const char *> &objectives,
            const std::vector<SectionSeed> &sections, const std::vector<const char *> &figures,
            const std::vector<KpSeed> &points, const std::vector<QuizSeed> &quiz)
{
    Json assets = Json::array();
    // Figure pages advance by four, so the figures claim pages 3, 7 and 11. Each is drawn with
    // seed page + index, which gives 3, 8 and 13.
    int page = 3;
    // assets.size() serves as the figure index in ids and keys; the second figure of
    // l_pk_halflife, for example, is lessons/l_pk_halflife/figure-1.png.
    for (const char *alt : figures) {
        const std::string key =
            seedObject(state, std::string("obj_fig_") + id + "_" + std::to_string(assets.size()),
                       std::string("lessons/") + id + "/figure-" + std::to_string(assets.size()) + ".png", "image/png",
                       pagePng(page + int(assets.size())));
        assets.push_back(Json{{"object_key", key},
                              {"mime_type", "image/png"},
                              {"page", page},
                              {"alt", alt},
                              {"url", state.signedReadUrl(key, 7 * 24 * 3600)}});
        page += 4;
    }
    Json sectionList = Json::array();
    for (const SectionSeed &s : sections) {
        Json section{{"heading", s.heading}, {"body", s.body}, {"source_pages", s.pages}};
        // A section without a figure has no image_index key at all, rather than a null one.
        if (s.image >= 0)
            section["image_index"] = s.image;
        section["layout"] = "knowledge_unit";
        section["collapsed"] = false;
        // Each section gets the knowledge_unit layout and a single block repeating its body. The
        // block's source pages are fixed at 3 and 4.
        section["blocks"] = Json::array({Json{{"body", s.body}, {"source_pages", Json::array({3, 4})}}});
        sectionList.push_back(std::move(section));
    }
    Json kps = Json::array();
    int kpPosition = 1;
    for (const KpSeed &kp : points)
        kps.push_back(Json{{"id", kp.id},
                           {"title", kp.title},
                           {"explanation", kp.explanation},
                           {"source_pages", kp.pages},
                           {"position", kpPosition++}});
    Json items = Json::array();
    for (const QuizSeed &q : quiz) {
        Json options = Json::array();
        for (const char *option : q.options)
            options.push_back(option);
        // Every item is single choice; difficulty and pages are copied as given.
        items.push_back(Json{{"id", q.id},
                             {"knowledge_point_id", q.kp},
                             {"item_type", "single_choice"},
                             {"prompt", q.prompt},
                             {"options", options},
                             {"explanation", q.explanation},
                             {"difficulty", q.difficulty},
                             {"source_pages", q.pages},
                             {"_answer", q.answer}});
    }
    Json objectiveList = Json::array();
    for (const char *objective : objectives)
        objectiveList.push_back(objective);
    // The course appears twice: flat as course_name, and nested as `course` with id and name.
    return Json{{"id", id},
                {"course_id", courseId},
                {"title", title},
                {"summary", summary},
                {"state", "published"},
                {"duration_min", duration},
                {"progress", progress},
                {"position", position},
                {"source_name", source},
                {"source_pages", pages},
                {"updated_at", std::move(updatedAt)},
                {"course_name", courseName},
                {"course", Json{{"id", courseId}, {"name", courseName}}},
                {"content", Json{{"objectives", objectiveList}, {"sections", sectionList}, {"assets", assets}}},
                {"knowledge_points", kps},
                {"quiz", items}};
}

// The source link is built from the source id, so distinct ids give distinct links.
Json source(const char *id, const char *file, const char *section, const char *mime, int pages)
{
    return Json{{"id", id},
                {"filename", file},
                {"section_label", section},
                {"mime_type", mime},
                {"source_pages", pages},
                {"source_url", std::string("https://moodle.fengda.edu.cn/pluginfile.php/") + id}};
}

// A stage id joins the job id and stage name with '_', for example job_pharm_ch5_lesson_write. The
// error code is null unless one is given.
Json stage(const std::string &jobId, const char *name, const char *state, Json output = nullptr,
           const char *error = nullptr)
{
    Json s{{"id", jobId + "_" + name}, {"stage_name", name}, {"state", state}, {"output", std::move(output)}};
    s["error_code"] = error ? Json(error) : Json(nullptr);
    return s;
}

// These are the generation stages in their fixed order; stages() walks them to decide which count
// as finished.
const std::vector<const char *> kStages = {"ingestion",         "parse",        "visual_audit",
                                           "knowledge_plan",    "lesson_write", "quiz_generate",
                                           "coverage_validate", "preview",      "publish"};

// Stages up to `current` done, `current` in `currentState`, the rest waiting.
Json stages(const std::string &jobId, const std::string &current, const char *currentState, const char *error = nullptr)
{
    Json list = Json::array();
    // `reached` flips at the current stage. With current "lesson_write" and "running", the four
    // stages before it read succeeded with a summary, lesson_write reads running and the last four
    // read pending. A name matching none, such as "", leaves all nine succeeded. The error code
    // goes only on the current stage.
    bool reached = false;
    for (const char *name : kStages) {
        // Comparing a const char * with a std::string compares contents, not pointers.
        if (name == current) {
            reached = true;
            list.push_back(stage(jobId, name, currentState, nullptr, error));
        } else {
            list.push_back(stage(jobId, name, reached ? "pending" : "succeeded",
                                 reached ? Json(nullptr) : Json{{"summary", "完成"}}));
        }
    }
    return list;
}

// Each job gets a knowledge outline and a visual-audit record with the same fixed contents.
// withDraft adds a lesson draft whose title names the lesson, while its body is the same fixed
// text for any job.
Json artifacts(const std::string &jobId, const std::string &updatedAt, const char *lessonTitle, bool withDraft)
{
    Json list = Json::array();
    list.push_back(
        Json{{"id", jobId + "_outline"},
             {"artifact_type", "knowledge_outline"},
             {"title", "知识大纲"},
             {"state", "ready"},
             {"content", Json{{"units", Json::array({"药物剂量与效应关系", "量效曲线的类型", "效能与效价强度"})}}},
             {"updated_at", updatedAt}});
    // The audit counts are fixed for every job: 14 pages approved and 2 rejected.
    list.push_back(Json{{"id", jobId + "_audit"},
                        {"artifact_type", "visual_audit"},
                        {"title", "页面图像审核"},
                        {"state", "ready"},
                        {"content", Json{{"policy", "original-pages-v4"},
                                         {"ai_review_enabled", true},
                                         {"ai_review_status", "passed"},
                                         {"approved_count", 14},
                                         {"rejected_count", 2}}},
                        {"updated_at", updatedAt}});
    if (withDraft) {
        list.push_back(Json{
            {"id", jobId + "_draft"},
            {"artifact_type", "lesson_draft"},
            {"title", std::string("课时草稿：") + lessonTitle},
            {"state", "ready"},
            {"content",
             Json{{"knowledge_points", Json::array({Json{{"title", "量效曲线"}}, Json{{"title", "治疗指数"}}})},
                  {"content",
                   Json{{"objectives", Json::array({"读懂量效曲线", "区分效能与效价强度"})},
                        {"sections",
                         Json::array({Json{{"heading", "量效关系"},
                                           {"body", "药理效应随剂量增加而增强，到一定剂量后达到最大效应（效能）。"},
                                           {"source_pages", "12-13"}},
                                      Json{{"heading", "治疗指数"},
                                           {"body", "治疗指数 TI = LD50 / ED50，数值越大药物越安全。"},
                                           {"source_pages", "15"}}})}}}}},
            {"updated_at", updatedAt}});
    }
    return list;
}

// The ending of a job's run that has nothing left to do but say how it ends.
Json run(const char *ending, const char *endingMessage)
{
    // The run has a single step holding the ending kind (such as "done", "error" or
    // "approval_required" below), its message and an empty stage name.
    return Json::array({agentrun::step(ending, Json{{"stage", ""}, {"message", endingMessage}})});
}

// The draft of 第九章 抗生素 that waits for the student's approval.
agentrun::DraftText betaLactamDraft()
{
    // Fills agentrun's draft text field by field. The page, unit and plain sections each get a
    // heading, body and page range, and the unit also gets two blocks.
    agentrun::DraftText text;
    text.lessonTitle = "β-内酰胺类抗生素";
    text.summary = "β-内酰胺环的结构与作用机制、青霉素类与头孢菌素类的构效关系，以及细菌耐药的应对。";
    text.objectives = {"说出 β-内酰胺类抗生素的作用机制", "比较青霉素类与头孢菌素类的结构特点"};
    text.figureAlts = {"课件第 3 页：β-内酰胺环", "青霉素与头孢菌素的母核对比", "β-内酰胺酶抑制剂的作用"};
    text.pageHeading = "β-内酰胺环";
    text.pageBody = "四元 β-内酰胺环是这类抗生素的药效团，环张力使它能与青霉素结合蛋白（PBP）共价结合。";
    text.pagePages = "3";
    text.unitHeading = "青霉素类与头孢菌素类";
    text.unitBody = "两类药物的母核不同，决定了抗菌谱与稳定性的差异。";
    text.unitPages = "8-15";
    text.unitBlocks = {"青霉素类的母核是 6-APA，头孢菌素类是 7-ACA；侧链改造带来耐酸、耐酶与广谱的品种。",
                       "课件原页列出了各代头孢菌素的抗菌谱变化：从革兰阳性菌逐步扩展到革兰阴性菌。"};
    text.plainHeading = "耐药与酶抑制剂";
    text.plainBody = "细菌产生 β-内酰胺酶水解药物；克拉维酸、舒巴坦等抑制剂与药物合用可恢复疗效。";
    text.plainPages = "20-22";
    text.backMatter = "本章思考题与参考文献。";
    text.points = {{"作用机制", "与 PBP 结合，抑制细胞壁肽聚糖的交联。"},
                   {"构效关系", "6-APA 与 7-ACA 母核上的侧链决定耐酸、耐酶与抗菌谱。"},
                   {"β-内酰胺酶抑制剂", "克拉维酸、舒巴坦、他唑巴坦与药物合用对抗耐药。"}};
    return text;
}

Json deadline(const char *id, const char *courseId, const char *courseName, const char *courseCode, const char *title,
              const char *kind, std::string dueAt, const char *official)
{
    // Every deadline starts open for the student and not overdue. seedStudy later sets the
    // personal state of particular deadlines through deadlineStates.
    return Json{{"id", id},
                {"course_id", courseId},
                {"title", title},
                {"kind", kind},
                {"due_at", std::move(dueAt)},
                {"official_status", official},
                {"personal_state", "open"},
                {"source_url", std::string("https://moodle.fengda.edu.cn/mod/assign/view.php?id=") + id},
                {"course_name", courseName},
                {"course_code", courseCode},
                {"is_overdue", false}};
}

// A lesson laid out the way generated lessons come: a courseware page shown as a picture, a
// knowledge unit whose blocks show figures in full or as page references, a plain section with a
// figure after it, folded non-teaching pages, and one figure linked through "localhost" rather
// than the storage host, which a client must refuse to load.
Json laidOutLesson(StudyState &state, std::string updatedAt)
{
    // The lesson id also names the figure objects, obj_fig_l_tablet_coating_0 to _2.
    const char *id = "l_tablet_coating";
    Json assets = Json::array();
    const std::vector<std::pair<int, const char *>> figures = {
        {12, "包衣片剖面"}, {14, "薄膜包衣工艺流程"}, {15, "糖衣层"}};
    // Each figure is drawn with its courseware page as the seed, so pages 12, 14 and 15 give three
    // differently laid-out pictures.
    for (const auto &[page, alt] : figures) {
        const std::string index = std::to_string(assets.size());
        const std::string key =
            seedObject(state, std::string("obj_fig_") + id + "_" + index,
                       std::string("lessons/") + id + "/figure-" + index + ".png", "image/png", pagePng(page));
        assets.push_back(Json{{"object_key", key},
                              {"mime_type", "image/png"},
                              {"page", page},
                              {"alt", alt},
                              {"url", state.signedReadUrl(key, 7 * 24 * 3600)}});
    }
    // The same object store, named by another host.
    std::string &elsewhere = assets[2]["url"].get_ref<std::string &>();
    const std::string &base = state.publicBaseUrl;
    const std::string::size_type port = base.rfind(':');
    if (port != std::string::npos && port > base.find("://") + 2 && elsewhere.starts_with(base))
        elsewhere = "http://localhost" + base.substr(port) + elsewhere.substr(base.size());

    // The sections take different shapes: an original_page section with one image, and a
    // knowledge_unit whose blocks point at an image, a page reference or both. There is also a
    // section with `explanation` in place of `body` and no layout, plus two collapsed trailing
    // sections, the last without a heading.
    Json sections = Json::array({
        Json{{"heading", "包衣片的结构"},
             {"body", "包衣片由片芯和包衣层组成；包衣层可以掩盖不良气味、防潮避光，并控制药物释放的部位与速度。"},
             {"source_pages", "12-13"},
             {"image_index", 0},
             {"layout", "original_page"},
             {"collapsed", false}},
        Json{{"heading", "包衣材料与工艺"},
             {"body", "薄膜包衣与糖衣各有所长。"},
             {"source_pages", "14-15"},
             {"layout", "knowledge_unit"},
             {"collapsed", false},
             {"blocks", Json::array({Json{{"body", "薄膜包衣常用羟丙甲纤维素（HPMC），包衣层薄、增重小、工艺时间短。"},
                                          {"image_index", 1},
                                          {"source_pages", Json::array({14})}},
                                     Json{{"body", "肠溶包衣在胃中不溶，到达肠道后才溶解释放药物。"},
                                          {"page_reference_index", 0},
                                          {"source_pages", Json::array({12})}},
                                     Json{{"body", "糖衣层较厚，包衣时间长，现已较少使用。"},
                                          {"image_index", 2},
                                          {"page_reference_index", 2},
                                          {"source_pages", Json::array({15})}}})}},
        Json{{"heading", "包衣质量检查"},
             {"explanation", "包衣片应检查外观、崩解时限与释放度；肠溶衣片须在人工胃液中保持完整。"},
             {"source_pages", "16"},
             {"image_index", 1}},
        Json{{"heading", "附录"}, {"body", "本章思考题与参考文献。"}, {"source_pages", "18"}, {"collapsed", true}},
        Json{{"body", "课件封底。"}, {"source_pages", "19"}, {"collapsed", true}},
    });
    Json points = Json::array({
        Json{{"id", "kp_coating_purpose"},
             {"title", "包衣的目的"},
             {"explanation", "掩味、防潮避光、控制释放。"},
             {"source_pages", "12-13"},
             {"position", 1}},
        Json{{"id", "kp_enteric_coating"},
             {"title", "肠溶包衣"},
             {"explanation", "胃中不溶，肠中溶解。"},
             {"source_pages", "14-15"},
             {"position", 2}},
    });
    // Both questions share easy difficulty and pages 12-15. Answers are zero-based, so 2 selects
    // the third option.
    const auto question = [](const char *qid, const char *kp, const char *prompt, std::vector<const char *> options,
                             int answer, const char *explanation) {
        return Json{{"id", qid},
                    {"knowledge_point_id", kp},
                    {"item_type", "single_choice"},
                    {"prompt", prompt},
                    {"options", options},
                    {"explanation", explanation},
                    {"difficulty", "easy"},
                    {"source_pages", "12-15"},
                    {"_answer", answer}};
    };
    Json quiz = Json::array({
        question("q_tc_1", "kp_coating_purpose", "下列哪项不是片剂包衣的目的？",
                 {"掩盖不良气味", "防潮避光", "加快片剂崩解", "控制药物释放部位"}, 2, "包衣通常会延缓而不是加快崩解。"),
        question("q_tc_2", "kp_enteric_coating", "肠溶衣片在哪里开始溶解释放药物？", {"口腔", "胃", "肠道"}, 2,
                 "肠溶衣在胃酸中不溶，到达肠道后溶解。"),
    });
    // The lesson takes position 2 in the pharmaceutics course, after l_tablet_dissolution at
    // position 1.
    return Json{{"id", id},
                {"course_id", "c_pharmaceutics"},
                {"title", "片剂的包衣"},
                {"summary", "包衣的目的、薄膜衣与糖衣，以及肠溶包衣的质量要求。"},
                {"state", "published"},
                {"duration_min", 18},
                {"progress", 0},
                {"position", 2},
                {"source_name", "第五章 片剂.pdf"},
                {"source_pages", "12-19"},
                {"updated_at", std::move(updatedAt)},
                {"course_name", "药剂学"},
                {"course", Json{{"id", "c_pharmaceutics"}, {"name", "药剂学"}}},
                {"content", Json{{"objectives", Json::array({"说出包衣的目的", "区分薄膜衣、糖衣与肠溶衣"})},
                                 {"sections", sections},
                                 {"assets", assets}}},
                {"knowledge_points", points},
                {"quiz", quiz}};
}

} // namespace

// Lists the courses offered for linking, all unselected. One archived course stays available and
// the oldest is neither current nor available; seedStudy later marks its own selection.
Json moodleCatalogue()
{
    Json catalogue = Json::array();
    // is_archived and is_available are set independently of each other.
    auto add = [&](const char *id, const char *name, const char *term, bool archived, bool available) {
        catalogue.push_back(Json{{"id", id},
                                 {"name", name},
                                 {"term", term},
                                 {"is_archived", archived},
                                 {"is_selected", false},
                                 {"is_available", available}});
    };
    add("m_1201", "药理学（2024-2025-2）", "2024-2025 学年第二学期", false, true);
    add("m_1202", "药物化学（2024-2025-2）", "2024-2025 学年第二学期", false, true);
    add("m_1203", "药剂学（2024-2025-2）", "2024-2025 学年第二学期", false, true);
    add("m_1204", "药物分析（2024-2025-2）", "2024-2025 学年第二学期", false, true);
    add("m_1105", "生物化学（2024-2025-1）", "2024-2025 学年第一学期", false, true);
    add("m_1206", "天然药物化学（2024-2025-2）", "2024-2025 学年第二学期", false, true);
    add("m_1207", "医药数理统计（2024-2025-2）", "2024-2025 学年第二学期", false, true);
    add("m_0931", "有机化学（2023-2024-1）", "2023-2024 学年第一学期", true, true);
    add("m_0822", "分析化学实验（旧版）", "2022-2023 学年第二学期", true, false);
    return catalogue;
}

void seedStudy(StudyState &state, system_clock::time_point now)
{
    // `at` turns an offset from now into a timestamp, so negative offsets lie in the past.
    const auto at = [&](system_clock::duration offset) { return isoTimestamp(now + offset); };

    // The order matters: the last entry is marked just below, and the week summary lists courses
    // in this order.
    state.courses = Json::array({
        course("c_pharmacology", "药理学", "PHAR301", "药物与机体相互作用的规律：药效学、药动学及各系统药物。", "sage",
               46, 58, 2, 42),
        course("c_medchem", "药物化学", "PHAR302", "药物的化学结构、理化性质、合成路线与构效关系。", "terracotta", 38,
               44, 1, 36),
        course("c_pharmaceutics", "药剂学", "PHAR303", "剂型设计、制备工艺与质量评价，从片剂到新型给药系统。", "sand",
               61, 66, 0, 30),
        course("c_pharm_analysis", "药物分析", "PHAR304", "药品质量标准与检验方法：色谱、光谱与含量测定。", "sky", 52,
               49, 1, 28),
        course("c_biochem", "生物化学", "BIOC201", "生物大分子的结构与功能、酶学与物质代谢。", "plum", 73, 71, 1, 40),
        course("c_natural_products", "天然药物化学", "PHAR306", "天然产物中活性成分的提取、分离与结构鉴定。", "moss",
               29, 35, 0, 24),
        course("c_toxicology", "药物毒理学", "PHAR308", "药物的毒性作用、机制与安全性评价。", "sand", 18, 22, 3, 15),
    });
    // Its lessons are being generated: every status poll publishes one more (see CourseRoutes).
    state.courses.back()["_publishes_per_poll"] = true;

    // Lessons, with the quiz answers kept to the service.
    auto add = [&](Json item) {
        // Lessons are keyed by id, so adding the same id again replaces the earlier lesson.
        const std::string id = item.at("id").get<std::string>();
        state.lessons[id] = std::move(item);
    };
    // The arguments are, in order: the state, id, course id and name, title, summary, minutes,
    // progress percent, position in the course, source file, source pages, update time,
    // objectives, sections, figure alts, knowledge points and quiz.
    add(lesson(
        state, "l_pk_halflife", "c_pharmacology", "药理学", "一级消除动力学与半衰期",
        "恒比消除的规律、半衰期的意义以及多次给药后的稳态血药浓度。", 25, 60, 1, "第二章 药物代谢动力学.pdf", "21-34",
        at(-42min), {"说出一级消除动力学的特点", "用半衰期估算达稳态时间", "理解负荷剂量的用途"},
        {{"一级消除动力学",
          "单位时间内消除恒定比例的药物，消除速率与血药浓度成正比；绝大多数药物在治疗剂量下按一级动力学消除。", "21-23",
          0},
         {"半衰期 t1/2",
          "血药浓度下降一半所需的时间，t1/2 = 0.693/k，与初始浓度无关。一次给药后约经 5 个半衰期药物基本消除。",
          "24-26", 1},
         {"稳态血药浓度",
          "按固定间隔、固定剂量多次给药，约经 4～5 个半衰期达到稳态；负荷剂量可以让血药浓度迅速达到稳态水平。", "28-31",
          -1}},
        {"药-时曲线（一级消除）", "多次给药达稳态示意图"},
        {{"kp_first_order", "一级消除动力学", "恒比消除，半衰期恒定。", "21-23"},
         {"kp_half_life", "半衰期的计算与意义", "t1/2 = 0.693/k；5 个半衰期基本消除。", "24-26"},
         {"kp_steady_state", "稳态血药浓度", "4～5 个半衰期达稳态。", "28-31"}},
        {{"q_pk_1",
          "kp_first_order",
          "按一级动力学消除的药物，下列说法正确的是：",
          {"单位时间内消除恒定的量", "单位时间内消除恒定的比例", "半衰期随剂量增加而延长", "消除速率与血药浓度无关"},
          1,
          "一级消除是恒比消除，半衰期与剂量无关。",
          "easy",
          "21-22"},
         {"q_pk_2",
          "kp_half_life",
          "某药 t1/2 为 4 小时，一次静脉给药后基本消除约需：",
          {"8 小时", "12 小时", "20 小时", "40 小时"},
          2,
          "约 5 个半衰期，即 20 小时。",
          "medium",
          "25"},
         {"q_pk_3",
          "kp_steady_state",
          "恒速恒量多次给药，达到稳态血药浓度约需：",
          {"1 个半衰期", "2 个半衰期", "4～5 个半衰期", "10 个半衰期"},
          2,
          "稳态在约 4～5 个半衰期后达到，与剂量大小无关。",
          "easy",
          "29"}}));
    // This lesson is complete (progress 100) and was updated five minutes ago, the same time as
    // the newest notification in SeedData.
    add(lesson(
        state, "l_receptor_theory", "c_pharmacology", "药理学", "受体与药物作用",
        "受体的特性、激动药与拮抗药，以及亲和力与内在活性。", 30, 100, 2, "第三章 药物效应动力学.pptx", "8-19",
        at(-5min), {"说出受体的五个特性", "区分完全激动药、部分激动药与拮抗药"},
        {{"受体的特性", "受体具有特异性、灵敏性、饱和性、可逆性和多样性。", "8-10", 0},
         {"激动药与拮抗药",
          "激动药既有亲和力又有内在活性；竞争性拮抗药有亲和力而无内在活性，使激动药量效曲线平行右移。", "12-16", -1}},
        {"竞争性拮抗药使量效曲线右移"},
        {{"kp_receptor_props", "受体的特性", "特异性、灵敏性、饱和性、可逆性、多样性。", "8-10"},
         {"kp_agonist_antagonist", "激动药与拮抗药", "亲和力与内在活性。", "12-16"}},
        {{"q_rc_1",
          "kp_agonist_antagonist",
          "竞争性拮抗药对激动药量效曲线的影响是：",
          {"平行右移，最大效应不变", "平行左移", "最大效应降低", "曲线不变"},
          0,
          "增加激动药浓度仍可达到原最大效应。",
          "medium",
          "15"},
         {"q_rc_2",
          "kp_receptor_props",
          "下列哪项不是受体的特性？",
          {"饱和性", "特异性", "不可逆性", "灵敏性"},
          2,
          "受体与配体的结合通常是可逆的。",
          "easy",
          "9"}}));
    add(lesson(state, "l_sar_sulfonamides", "c_medchem", "药物化学", "磺胺类药物的构效关系",
               "对氨基苯磺酰胺是必需结构，N1 取代影响抗菌活性与药代性质。", 28, 35, 1, "第八章 合成抗菌药.pdf", "44-57",
               at(-26h), {"写出磺胺类药物的基本结构", "说出 N1 杂环取代的作用"},
               {{"基本结构", "对氨基苯磺酰胺是抗菌活性的必需结构，苯环上氨基与磺酰胺基必须处于对位。", "44-46", 0},
                {"N1 取代", "N1 单取代杂环可显著增强抗菌活性，如磺胺甲噁唑；N1 双取代则活性消失。", "48-51", -1}},
               {"对氨基苯磺酰胺母核"},
               {{"kp_sulfa_core", "磺胺类基本结构", "对位氨基与磺酰胺基。", "44-46"},
                {"kp_sulfa_n1", "N1 取代规律", "单取代杂环增效。", "48-51"}},
               {{"q_sa_1",
                 "kp_sulfa_core",
                 "磺胺类药物保持抗菌活性，氨基与磺酰胺基必须处于：",
                 {"邻位", "间位", "对位", "任意位置"},
                 2,
                 "对位是必需结构。",
                 "easy",
                 "45"},
                {"q_sa_2",
                 "kp_sulfa_n1",
                 "磺胺类药物 N1 上引入杂环单取代的结果是：",
                 {"活性消失", "活性增强", "毒性消失", "不影响活性"},
                 1,
                 "N1 单取代杂环可增强活性。",
                 "medium",
                 "49"}}));
    add(lesson(
        state, "l_tablet_dissolution", "c_pharmaceutics", "药剂学", "片剂的崩解与溶出",
        "崩解剂的作用机制、溶出度试验与影响溶出的因素。", 22, 80, 1, "第五章 片剂.pdf", "60-72", at(-3 * 24h),
        {"说出常用崩解剂", "解释 Noyes-Whitney 方程"},
        {{"崩解剂", "羧甲基淀粉钠、交联聚维酮、低取代羟丙纤维素等通过吸水膨胀或毛细管作用使片剂崩解。", "60-63", 0},
         {"溶出速率", "Noyes-Whitney 方程 dC/dt = kS(Cs - C)：增大表面积、提高溶解度可加快溶出。", "66-70", -1}},
        {"崩解剂吸水膨胀示意"},
        {{"kp_disintegrant", "崩解剂", "吸水膨胀、毛细管作用。", "60-63"},
         {"kp_noyes_whitney", "Noyes-Whitney 方程", "表面积与溶解度决定溶出速率。", "66-70"}},
        {{"q_td_1",
          "kp_disintegrant",
          "下列属于超级崩解剂的是：",
          {"微晶纤维素", "交联聚维酮", "硬脂酸镁", "乳糖"},
          1,
          "交联聚维酮（PVPP）是常用超级崩解剂。",
          "easy",
          "61"}}));
    // laidOutLesson builds its own figures and links, and rewrites one link using
    // state.publicBaseUrl, which seeding keeps.
    add(laidOutLesson(state, at(-4 * 24h)));
    // The resolution review card below takes its question from this lesson.
    add(lesson(state, "l_hplc_suitability", "c_pharm_analysis", "药物分析", "HPLC 系统适用性试验",
               "理论板数、分离度、拖尾因子与重复性的要求。", 26, 20, 1, "第五章 色谱分析法.pptx", "30-41", at(-2 * 24h),
               {"列出系统适用性的四项参数", "计算分离度"},
               {{"系统适用性参数",
                 "包括理论板数 n、分离度 R、拖尾因子 T 和重复性 RSD；除另有规定外，分离度应大于 1.5。", "30-34", 0},
                {"分离度计算", "R = 2(tR2 - tR1)/(W1 + W2)，R ≥ 1.5 时两峰基线分离。", "35-38", -1}},
               {"分离度示意色谱图"},
               {{"kp_hplc_params", "系统适用性参数", "n、R、T、RSD。", "30-34"},
                {"kp_resolution", "分离度", "R ≥ 1.5 基线分离。", "35-38"}},
               {{"q_hp_1",
                 "kp_resolution",
                 "除另有规定外，HPLC 中待测峰与相邻峰的分离度应大于：",
                 {"0.5", "1.0", "1.5", "3.0"},
                 2,
                 "《中国药典》规定分离度应大于 1.5。",
                 "easy",
                 "36"}}));
    // The inhibition review card below takes its single question from this lesson.
    add(lesson(
        state, "l_enzyme_kinetics", "c_biochem", "生物化学", "酶促反应动力学与米氏方程",
        "Km 的意义、双倒数作图与三种可逆抑制。", 32, 90, 1, "第六章 酶.pdf", "101-118", at(-5 * 24h),
        {"解释 Km 的含义", "区分竞争性与非竞争性抑制"},
        {{"米氏方程", "v = Vmax[S]/(Km + [S])；Km 是反应速度为最大速度一半时的底物浓度。", "101-105", 0},
         {"可逆抑制", "竞争性抑制使表观 Km 增大而 Vmax 不变；非竞争性抑制使 Vmax 降低而 Km 不变。", "110-116", -1}},
        {"双倒数作图"},
        {{"kp_km", "Km 的意义", "v = Vmax/2 时的底物浓度。", "101-105"},
         {"kp_inhibition", "可逆抑制类型", "竞争性、非竞争性、反竞争性。", "110-116"}},
        {{"q_ek_1",
          "kp_inhibition",
          "竞争性抑制剂对酶促反应的影响是：",
          {"Km 增大，Vmax 不变", "Km 不变，Vmax 降低", "Km、Vmax 均降低", "Km 减小，Vmax 不变"},
          0,
          "竞争性抑制可被增加底物浓度解除。",
          "medium",
          "112"}}));
    // A not yet started lesson whose summary runs over two paragraphs (the reader's notebook
    // button quotes a selection across them).
    add(lesson(state, "l_glycolysis", "c_biochem", "生物化学", "糖酵解与乳酸生成",
               "糖酵解在细胞质中进行，一分子葡萄糖分解为两分子丙酮酸，净生成 2 分子 ATP。\n\n"
               "缺氧时丙酮酸还原为乳酸，使 NAD+ 得以再生，糖酵解才能持续进行。",
               18, 0, 2, "第七章 糖代谢.pdf", "130-142", at(-12 * 24h), {"说出糖酵解的三个关键酶"},
               {{"关键酶", "己糖激酶、磷酸果糖激酶-1 和丙酮酸激酶催化不可逆反应，是糖酵解的调节点。", "132-136", -1}},
               {}, {{"kp_glycolysis_enzymes", "糖酵解关键酶", "己糖激酶、磷酸果糖激酶-1、丙酮酸激酶。", "132-136"}},
               {{"q_gl_1",
                 "kp_glycolysis_enzymes",
                 "糖酵解中最重要的限速酶是：",
                 {"己糖激酶", "磷酸果糖激酶-1", "丙酮酸激酶", "乳酸脱氢酶"},
                 1,
                 "磷酸果糖激酶-1 是糖酵解最主要的限速酶。",
                 "easy",
                 "134"}}));

    // The demo student has already answered two questions.
    state.quizAttempts[kDemo]["q_rc_1"] = Json{{"attempt_id", "att_seed_rc1"},
                                               {"answer", 0},
                                               {"correct", true},
                                               {"score", 1.0},
                                               {"correct_answer", 0},
                                               {"explanation", "增加激动药浓度仍可达到原最大效应。"},
                                               {"knowledge_point", nullptr}};
    // This attempt is wrong: answer 1 against correct_answer 2, hence a score of 0. Its question,
    // q_rc_2, also backs the rc_receptor_props card.
    state.quizAttempts[kDemo]["q_rc_2"] = Json{{"attempt_id", "att_seed_rc2"},
                                               {"answer", 1},
                                               {"correct", false},
                                               {"score", 0.0},
                                               {"correct_answer", 2},
                                               {"explanation", "受体与配体的结合通常是可逆的。"},
                                               {"knowledge_point", nullptr}};

    // Review cards due today, in due order.
    struct CardSeed
    {
        const char *id, *lessonId, *quizId, *reason;
        double mastery;
        int streak;
        system_clock::duration lastReview;
    };
    // Each card names a lesson and one of that lesson's quiz items by id, plus its own mastery,
    // streak and time since the last review.
    const std::vector<CardSeed> cards = {
        {"rc_pk_half_life", "l_pk_halflife", "q_pk_2", "上次答错，今天再练一次", 42.0, 0, -26h},
        {"rc_receptor_props", "l_receptor_theory", "q_rc_2", "间隔复习到期", 55.0, 1, -3 * 24h},
        {"rc_sulfa_core", "l_sar_sulfonamides", "q_sa_1", "间隔复习到期", 68.0, 2, -6 * 24h},
        {"rc_resolution", "l_hplc_suitability", "q_hp_1", "新学的知识点", 20.0, 0, -2 * 24h},
        {"rc_inhibition", "l_enzyme_kinetics", "q_ek_1", "临近遗忘点", 76.0, 3, -9 * 24h},
    };
    // Each card copies prompt, options, explanation and answer from its quiz item. A card whose
    // quiz id is missing from the lesson adds nothing, and `lessons.at` throws if the lesson was
    // not added above.
    for (const CardSeed &card : cards) {
        const Json &l = state.lessons.at(card.lessonId);
        for (const Json &item : l.at("quiz")) {
            if (item.at("id") != card.quizId)
                continue;
            std::string kpTitle;
            // The card title is the title of the knowledge point the question tests, found by
            // scanning the lesson's points. It stays empty if none matches.
            for (const Json &kp : l.at("knowledge_points"))
                if (kp.at("id") == item.at("knowledge_point_id"))
                    kpTitle = kp.at("title").get<std::string>();
            // Every card was due an hour ago, so all five count as due whenever the service
            // starts.
            state.reviewCards.push_back(Json{{"id", card.id},
                                             {"knowledge_point_id", item.at("knowledge_point_id")},
                                             {"quiz_item_id", item.at("id")},
                                             {"title", kpTitle},
                                             {"explanation", item.at("explanation")},
                                             {"prompt", item.at("prompt")},
                                             {"options", item.at("options")},
                                             {"mastery", card.mastery},
                                             {"streak", card.streak},
                                             {"next_review_at", at(-1h)},
                                             {"lesson_title", l.at("title")},
                                             {"lesson_id", l.at("id")},
                                             {"course_name", l.at("course_name")},
                                             {"course_id", l.at("course_id")},
                                             {"source_pages", item.at("source_pages")},
                                             {"reason", card.reason},
                                             {"difficulty", item.at("difficulty")},
                                             {"last_review_at", at(card.lastReview)},
                                             {"_answer", item.at("_answer")}});
        }
    }

    // Courseware units and their generation work.
    auto unit = [&](const char *id, const char *title, const char *courseId, system_clock::duration age, Json sources,
                    Json lessonRef) {
        // A unit starts pending with no job; lessonRef is its published lesson or null.
        return Json{{"id", id},
                    {"title", title},
                    {"course_id", courseId},
                    {"created_at", at(age)},
                    {"manifest", Json{{"sources", std::move(sources)}}},
                    {"lesson", std::move(lessonRef)},
                    {"_job_id", nullptr},
                    {"_pending", true}};
    };
    // The array order matters, because jobs are attached below by index.
    state.coursewares = Json::array({
        unit("lc_pharm_ch3", "第三章 药物效应动力学", "c_pharmacology", -9 * 24h,
             Json::array({source("src_pharm_ch3_ppt", "第三章 药物效应动力学.pptx", "第 3 周 · 药效学",
                                 "application/vnd.openxmlformats-officedocument.presentationml.presentation", 38)}),
             Json{{"id", "l_receptor_theory"}, {"title", "受体与药物作用"}, {"state", "published"}}),
        unit("lc_pharm_ch4", "第四章 影响药物效应的因素", "c_pharmacology", -2 * 24h,
             Json::array({source("src_pharm_ch4_pdf", "第四章 影响药物效应的因素.pdf", "第 4 周 · 药效学（续）",
                                 "application/pdf", 26),
                          source("src_pharm_ch4_case", "案例：老年患者的剂量调整.pdf", "第 4 周 · 药效学（续）",
                                 "application/pdf", 4)}),
             nullptr),
        unit("lc_pharm_ch5", "第五章 量效关系与治疗指数", "c_pharmacology", -20h,
             Json::array({source("src_pharm_ch5_ppt", "第五章 量效关系.pptx", "第 5 周 · 量效关系",
                                 "application/vnd.openxmlformats-officedocument.presentationml.presentation", 31)}),
             nullptr),
        unit("lc_medchem_ch9", "第九章 抗生素", "c_medchem", -3 * 24h,
             Json::array({source("src_medchem_ch9", "第九章 抗生素（β-内酰胺类）.pdf", "第 6 周 · 抗生素",
                                 "application/pdf", 52)}),
             nullptr),
        unit("lc_analysis_ch6", "第六章 紫外-可见分光光度法", "c_pharm_analysis", -4 * 24h,
             Json::array({source("src_analysis_ch6", "第六章 紫外-可见分光光度法.pptx", "第 6 周 · 光谱分析",
                                 "application/vnd.openxmlformats-officedocument.presentationml.presentation", 44)}),
             nullptr),
        unit("lc_biochem_ch8", "第八章 糖代谢", "c_biochem", -30h,
             Json::array({source("src_biochem_ch8", "第八章 糖代谢.pdf", "第 7 周 · 物质代谢", "application/pdf", 60)}),
             nullptr),
    });
    // Of these six units only the first already has its lesson, so it alone is marked not pending.
    state.coursewares[0]["_pending"] = false;

    // Registers a job under its id. `current` names the stage in progress, `error` and
    // `resultLesson` may be null, and endState is stored as `_end_state` next to the run events.
    auto job = [&](const std::string &id, const char *stateText, const char *current, int progress, const char *error,
                   const char *approval, Json stageList, Json artifactList, Json runEvents, const char *endState,
                   const char *resultLesson = nullptr) {
        // Every job uses the same generation spec: standard depth, six questions, zh-CN.
        Json j{{"id", id},
               {"state", stateText},
               {"current_stage", current},
               {"progress", progress},
               {"error_code", error ? Json(error) : Json(nullptr)},
               {"result_lesson_id", resultLesson ? Json(resultLesson) : Json(nullptr)},
               {"approval_state", approval},
               {"stages", std::move(stageList)},
               {"artifacts", std::move(artifactList)},
               {"generation_spec", Json{{"depth", "standard"}, {"quiz_count", 6}, {"language", "zh-CN"}}},
               {"_run", std::move(runEvents)},
               {"_end_state", endState}};
        state.agentJobs[id] = std::move(j);
    };
    // The running jobs and their artifacts share this one update time.
    const std::string updated = at(-10min);
    // The finished job passes an empty current stage, so all of its stages read succeeded.
    job("job_pharm_ch3", "succeeded", "publish", 100, nullptr, "approved", stages("job_pharm_ch3", "", "succeeded"),
        artifacts("job_pharm_ch3", at(-9 * 24h), "受体与药物作用", true), run("done", "课时已发布"), "succeeded",
        "l_receptor_theory");
    // The running job's events come from agentrun::pipelineRun, paused at lesson_write, with a
    // draft artifact built from the chapter-five draft text. That artifact lives in the run
    // events, not in the job's artifact list.
    job("job_pharm_ch5", "running", "lesson_write", 55, nullptr, "not_requested",
        stages("job_pharm_ch5", "lesson_write", "running"), artifacts("job_pharm_ch5", updated, "量效关系", false),
        agentrun::pipelineRun(
            "lesson_write",
            Json::array({agentrun::lessonDraftArtifact(state, "job_pharm_ch5",
                                                       agentrun::draftTextFor("第五章 量效关系与治疗指数"), updated)}),
            true),
        "awaiting_approval");
    // The awaiting job's list has the outline and audit without the fixed draft, plus the β-lactam
    // draft built above.
    Json medchemArtifacts = artifacts("job_medchem_ch9", at(-3h), "β-内酰胺类抗生素", false);
    medchemArtifacts.push_back(agentrun::lessonDraftArtifact(state, "job_medchem_ch9", betaLactamDraft(), at(-3h)));
    job("job_medchem_ch9", "awaiting_approval", "preview", 90, nullptr, "pending",
        stages("job_medchem_ch9", "preview", "awaiting_approval"), std::move(medchemArtifacts),
        run("approval_required", "课时草稿已生成，等待你确认发布"), "awaiting_approval");
    // The failed job stops at visual_audit at 23 percent, with the same error code on the job and
    // on that stage.
    job("job_analysis_ch6", "failed", "visual_audit", 23, "source_pages_unreadable", "not_requested",
        stages("job_analysis_ch6", "visual_audit", "failed", "source_pages_unreadable"),
        artifacts("job_analysis_ch6", at(-4 * 24h), "紫外-可见分光光度法", false), run("error", "第 12 页图像无法识别"),
        "failed");
    // Jobs are attached by array index: 0 is ch3, 2 is ch5, 3 is medchem ch9 and 4 is analysis
    // ch6, while ch4 (1) and biochem ch8 (5) keep no job. Reordering the units above would attach
    // jobs to the wrong units.
    state.coursewares[0]["_job_id"] = "job_pharm_ch3";
    state.coursewares[2]["_job_id"] = "job_pharm_ch5";
    state.coursewares[3]["_job_id"] = "job_medchem_ch9";
    state.coursewares[4]["_job_id"] = "job_analysis_ch6";

    // 药物毒理学 in mid-generation: two of five chapters published, the third being written, the
    // last two queued. The drafts wait in their units until a status poll publishes them.
    struct ToxChapter
    {
        const char *unit;
        const char *lesson;
        const char *title;
        const char *summary;
        const char *heading;
        const char *body;
    };
    // The loop treats indices 0-1 as published, 2 as being written and 3-4 as queued.
    const ToxChapter chapters[] = {
        {"lc_tox_ch1", "l_tox_intro", "第一章 毒理学绪论", "毒物、毒性与剂量：毒理学的基本概念。", "剂量决定毒性",
         "任何物质在足够剂量下都可能有毒，剂量-反应关系是毒理学的核心。"},
        {"lc_tox_ch2", "l_tox_kinetics", "第二章 毒物代谢动力学", "毒物的吸收、分布、代谢与排泄。", "生物转化",
         "Ⅰ相反应引入极性基团，Ⅱ相反应结合内源性物质，多数毒物经此解毒，少数被活化。"},
        {"lc_tox_ch3", "l_tox_liver", "第三章 药物性肝损伤", "肝毒性的类型、机制与监测指标。", "肝损伤的类型",
         "按生化指标可分为肝细胞型、胆汁淤积型与混合型。"},
        {"lc_tox_ch4", "l_tox_kidney", "第四章 药物性肾损伤", "肾毒性药物与肾功能评价。", "肾毒性药物",
         "氨基糖苷类、造影剂与部分抗肿瘤药可损伤肾小管。"},
        {"lc_tox_ch5", "l_tox_safety", "第五章 安全性评价", "临床前毒理试验与风险评估。", "临床前试验",
         "急性、亚慢性与慢性毒性试验，以及遗传毒性和生殖毒性评价。"},
    };
    int chapterIndex = 0;
    for (const ToxChapter &chapter : chapters) {
        // Positions are 1-based, so the chapters take positions 1 to 5 in the course.
        const int position = chapterIndex + 1;
        const std::string kpId = std::string("kp_") + chapter.lesson;
        // The `.c_str()` temporaries live until lesson() returns, and lesson() copies them into
        // the Json, so no pointer outlives its string.
        Json draft = lesson(state, chapter.lesson, "c_toxicology", "药物毒理学", chapter.title, chapter.summary, 20, 0,
                            position, (std::string(chapter.title) + ".pdf").c_str(), "1-12", at(-1h),
                            {"理解本章的核心概念"}, {{chapter.heading, chapter.body, "2-5", -1}}, {},
                            {{kpId.c_str(), chapter.heading, chapter.body, "2-5"}}, {});
        // Starting six hours back, each unit is one minute newer than the one before it, so
        // ordering by creation time keeps chapter order.
        Json unitJson = unit(chapter.unit, chapter.title, "c_toxicology", -6h + std::chrono::minutes(chapterIndex),
                             Json::array({source((std::string("src_") + chapter.unit).c_str(),
                                                 (std::string(chapter.title) + ".pdf").c_str(), "第 1 周 · 毒理学",
                                                 "application/pdf", 12)}),
                             nullptr);
        // `chapter.unit + 3` skips the "lc_" prefix, so lc_tox_ch3 gives job_tox_ch3.
        const std::string jobId = std::string("job_") + (chapter.unit + 3);
        // The first two chapters are published: their lessons go straight into state.lessons, and
        // their units link them and stop pending.
        if (chapterIndex < 2) {
            unitJson["lesson"] = Json{{"id", chapter.lesson}, {"title", chapter.title}, {"state", "published"}};
            unitJson["_pending"] = false;
            add(std::move(draft));
        } else {
            // The third chapter runs at lesson_write at 40 percent. The last two are queued at
            // ingestion with every stage pending. Their lessons wait in `_draft_lesson`, and each
            // job names its lesson as the result.
            const bool writing = chapterIndex == 2;
            job(jobId, writing ? "running" : "queued", writing ? "lesson_write" : "ingestion", writing ? 40 : 0,
                nullptr, "not_requested",
                stages(jobId, writing ? "lesson_write" : "ingestion", writing ? "running" : "pending"),
                artifacts(jobId, updated, chapter.title, false), run("approval_required", "课时草稿已生成"),
                "succeeded", chapter.lesson);
            // Units reach their job through `_job_id`, just as the index assignments above do.
            unitJson["_job_id"] = jobId;
            unitJson["_draft_lesson"] = std::move(draft);
        }
        // Appending after the six earlier units keeps their indices 0 to 5 valid.
        state.coursewares.push_back(std::move(unitJson));
        ++chapterIndex;
    }

    auto thread = [&](const char *id, const char *unitId, const char *mode, const char *title, const char *stateText,
                      const char *jobId, Json messages) {
        // Each agent thread points at its courseware unit and, when given, its job. All of them
        // are stamped as created an hour ago, whatever their message times.
        state.agentThreads[id] = Json{{"id", id},
                                      {"logical_courseware_id", unitId},
                                      {"mode", mode},
                                      {"title", title},
                                      {"state", stateText},
                                      {"generation_spec", Json{{"depth", "standard"}, {"quiz_count", 6}}},
                                      {"messages", std::move(messages)},
                                      {"_job_id", jobId ? Json(jobId) : Json(nullptr)},
                                      {"_created", at(-1h)}};
    };
    // Builds one chat message whose age is an offset from now; the roles used here are "agent" and
    // "user".
    auto message = [&](const char *id, const char *role, const char *content, system_clock::duration age) {
        return Json{{"id", id}, {"role", role}, {"content", content}, {"created_at", at(age)}};
    };
    thread("at_pharm_ch3", "lc_pharm_ch3", "standard", "第三章 药物效应动力学", "completed", "job_pharm_ch3",
           Json::array({message("am_ch3_1", "agent", "第三章课件已解析，共 38 页，开始生成课时。", -9 * 24h)}));
    // The guided thread records a short exchange before generation; its job is the running ch5
    // job.
    thread("at_pharm_ch5", "lc_pharm_ch5", "guided", "第五章 量效关系与治疗指数", "generating", "job_pharm_ch5",
           Json::array(
               {message("am_ch5_1", "agent", "我读完了《第五章 量效关系》。你希望课时更侧重计算还是概念理解？", -50min),
                message("am_ch5_2", "user", "侧重概念，但请保留治疗指数的计算例题。", -45min),
                message("am_ch5_3", "agent", "好的：概念为主，附 2 道治疗指数计算题。现在开始生成。", -44min)}));
    thread("at_medchem_ch9", "lc_medchem_ch9", "standard", "第九章 抗生素", "awaiting_approval", "job_medchem_ch9",
           Json::array({message("am_mc9_1", "agent", "课时草稿已完成，请预览后确认发布。", -3h)}));
    thread("at_analysis_ch6", "lc_analysis_ch6", "standard", "第六章 紫外-可见分光光度法", "failed", "job_analysis_ch6",
           Json::array({message("am_an6_1", "agent", "第 12 页的图像无法识别，生成已停止。可以重试。", -4 * 24h)}));

    // Deadlines of the linked Moodle courses; the demo student has marked two as done and dismissed
    // one.
    state.deadlines = Json::array({
        deadline("dl_pharm_lab3", "c_pharmacology", "药理学", "PHAR301", "实验三：传出神经药物对兔瞳孔的影响 实验报告",
                 "lab_report", at(-2 * 24h), "not_submitted"),
        deadline("dl_medchem_prelab", "c_medchem", "药物化学", "PHAR302", "阿司匹林合成 预习报告", "assignment",
                 at(18h), "not_submitted"),
        deadline("dl_analysis_quiz5", "c_pharm_analysis", "药物分析", "PHAR304", "第五章 色谱分析 单元测验", "quiz",
                 at(2 * 24h + 4h), "not_submitted"),
        deadline("dl_pharmaceutics_design", "c_pharmaceutics", "药剂学", "PHAR303", "缓释片处方设计作业", "assign",
                 at(6 * 24h), "not_submitted"),
        deadline("dl_biochem_case", "c_biochem", "生物化学", "BIOC201", "糖尿病病例分析（小组）", "assignment",
                 at(-5 * 24h), "submitted"),
        deadline("dl_natural_lab2", "c_natural_products", "天然药物化学", "PHAR306",
                 "实验二：芦丁的提取与鉴定 实验报告", "lab_report", at(-1 * 24h - 3h), "not_submitted"),
        deadline("dl_pharm_midterm", "c_pharmacology", "药理学", "PHAR301", "期中在线测验（第一至五章）", "quiz",
                 at(9 * 24h), "not_submitted"),
        deadline("dl_biochem_reading", "c_biochem", "生物化学", "BIOC201", "第八章 酶动力学 拓展阅读（选做）",
                 "assignment", at(-3 * 24h), "not_submitted"),
    });
    // Personal states override the default "open" from deadline(): two deadlines are completed and
    // one dismissed. The official status is kept separately from these.
    state.deadlineStates[kDemo]["dl_biochem_case"] = "completed";
    state.deadlineStates[kDemo]["dl_natural_lab2"] = "completed";
    state.deadlineStates[kDemo]["dl_biochem_reading"] = "dismissed";

    // Notebooks of the demo student.
    auto notebook = [&](const char *courseId, const char *name, const char *code, const char *html,
                        system_clock::duration age, int version) {
        // The biochem call passes a temporary's c_str(), which stays valid through this copy.
        const std::string text = html;
        state.notebooks[kDemo][courseId] = Json{{"id", std::string("nb_") + courseId},
                                                {"course_id", courseId},
                                                {"title", std::string(name) + " 笔记"},
                                                {"content_html", text},
                                                {"version", version},
                                                {"updated_at", at(age)},
                                                {"character_count", 0},
                                                {"course", Json{{"id", courseId}, {"name", name}, {"code", code}}}};
    };
    notebook("c_pharmacology", "药理学", "PHAR301",
             "<h2>第二章 药动学</h2><p>一级消除：<strong>恒比</strong>消除，t<sub>1/2</sub> = 0.693/k。</p>"
             "<ul><li>5 个半衰期基本消除</li><li>4～5 个半衰期达稳态</li></ul>",
             -3h, 7);
    notebook("c_medchem", "药物化学", "PHAR302", "<h2>磺胺类</h2><p>对氨基苯磺酰胺是必需结构；N1 单取代杂环增效。</p>",
             -2 * 24h, 3);
    notebook("c_pharm_analysis", "药物分析", "PHAR304", "<h2>HPLC 系统适用性</h2><p>n、R、T、RSD；R ≥ 1.5。</p>",
             -4 * 24h, 2);
    // A stored picture, shown twice: its key is signed once, and both places get the address.
    const std::string curve = seedObject(state, "obj_note_biochem_curve", "notes/u_linzhixia/michaelis-curve.png",
                                         "image/png", pagePng(2), kDemo);
    // The embedded picture is drawn with page seed 2 and owned by the demo student. The note
    // stores its object key, not a link.
    notebook("c_biochem", "生物化学", "BIOC201",
             ("<h2>酶动力学</h2><p>竞争性抑制：Km↑，Vmax 不变。</p><img data-object-key=\"" + curve +
              "\" alt=\"米氏曲线\"><p>非竞争性抑制：Km 不变，Vmax↓。</p><img data-object-key=\"" + curve +
              "\" alt=\"米氏曲线（复习）\">")
                 .c_str(),
             -6 * 24h, 5);

    // The Moodle link and its catalogue.
    Json catalogue = moodleCatalogue();
    // Selects every non-archived course except m_1207, leaving six of the nine selected: m_1201 to
    // m_1206.
    for (Json &course : catalogue)
        course["is_selected"] = !course.at("is_archived").get<bool>() && course.at("id") != "m_1207";
    // The link records a finished sync three hours ago and the next one in 21 hours. Every
    // course's last_sync_at is set to the same time below.
    state.moodle[kDemo] = Json{{"status", "connected"},
                               {"_username", "2022011523"},
                               {"schedule", "daily"},
                               {"paused", false},
                               {"selection_confirmed", true},
                               {"last_synced_at", at(-3h)},
                               {"next_sync_at", at(21h)},
                               {"_catalogue", catalogue},
                               {"_job", Json{{"id", "ms_job_seed"},
                                             {"state", "succeeded"},
                                             {"progress", 100},
                                             {"message", "同步完成：2 份新课件"},
                                             {"error_code", nullptr}}}};
    for (Json &c : state.courses)
        c["last_sync_at"] = at(-3h);

    // The week of the demo student, Monday first.
    Json days = Json::array();
    const char *labels[] = {"一", "二", "三", "四", "五", "六", "日"};
    // Adding eight hours and reading the result with gmtime_r gives the calendar day in UTC+8, the
    // seeded users' timezone, whatever the host's zone.
    const time_t nowT = system_clock::to_time_t(now + 8h);
    std::tm local{};
    gmtime_r(&nowT, &local);
    // tm_wday counts from Sunday = 0, and (w + 6) % 7 moves Monday to 0 and Sunday to 6. On a
    // Wednesday tm_wday is 3, so weekday is 2.
    const int weekday = (local.tm_wday + 6) % 7; // Monday is 0
    // Per-day attempts and correct answers, Monday first.
    const int attempts[] = {12, 18, 9, 22, 15, 6, 11};
    const int correct[] = {9, 14, 7, 17, 12, 5, 8};
    for (int i = 0; i < 7; ++i) {
        // Day i lies i − weekday days from today and keeps the same eight-hour shift, so its date
        // prefix names the local day.
        const auto day = now + 8h + 24h * (i - weekday);
        // substr(0, 10) keeps the YYYY-MM-DD part of the timestamp.
        const std::string date = isoTimestamp(day).substr(0, 10);
        // Today and earlier days get their counts, and later days get zero. On a Wednesday, Monday
        // to Wednesday are filled and Thursday to Sunday stay at zero.
        const bool past = i <= weekday;
        days.push_back(Json{{"date", date},
                            {"label", labels[i]},
                            {"attempts", past ? attempts[i] : 0},
                            {"correct", past ? correct[i] : 0},
                            {"is_today", i == weekday}});
    }
    Json masteries = Json::array();
    // Mastered points use integer division. Pharmacology has 42 points at 58 percent, and 42 × 58
    // / 100 = 24, with the .36 dropped.
    for (const Json &c : state.courses)
        masteries.push_back(
            Json{{"id", c.at("id")},
                 {"name", c.at("name")},
                 {"total_points", c.at("knowledge_point_count")},
                 {"mastered_points", c.at("knowledge_point_count").get<int>() * c.at("mastery").get<int>() / 100}});
    // The summary text and review count are fixed rather than computed from the days.
    state.weeks[kDemo] = Json{{"days", days},
                              {"summary", "本周已完成 93 道练习，正确率 78%，比上周提高 6 个百分点。"},
                              {"reviews_done", 27},
                              {"courses", masteries}};
}

} // namespace studyservice
