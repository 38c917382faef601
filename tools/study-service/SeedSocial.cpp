/*
 * Adds the social half of the demo world to a StudyState: four more users, the demo student's
 * avatar in the object store and follow lists. It also adds community posts with likes, bookmarks
 * and reposts, shared course files, and her direct-message threads. Stored media goes through
 * seedObject, which files the bytes under an id and returns the object key that callers pass on to
 * signedReadUrl. Shared files look their course up by id, so seedStudy's courses must be in place
 * first. Timestamps come from `now` plus negative offsets for the past.
 */
#include "SeedCatalogue.h"

#include "ObjectSigning.h"
#include "SeedMedia.h"

#include <algorithm>

namespace studyservice {

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

constexpr const char *kDemo = "u_linzhixia";

// Unlike the classmate helper in SeedData, this one accepts a null program and year and then
// leaves them at their defaults; the AI account relies on that.
User person(const char *id, const char *email, const char *name, const char *program, const char *year, const char *bio)
{
    User user;
    user.id = id;
    user.email = email;
    user.name = name;
    user.initials = StudyState::initialsFor(name);
    if (program)
        user.program = program;
    if (year)
        user.yearLabel = year;
    user.bio = bio;
    user.timezone = "Asia/Shanghai";
    user.profileCompleted = true;
    user.onboardingCompleted = true;
    return user;
}

} // namespace

std::string seedObject(StudyState &state, const std::string &id, const std::string &objectKey,
                       const std::string &mimeType, std::string bytes, const std::string &ownerId)
{
    StoredObject object;
    object.id = id;
    object.objectKey = objectKey;
    object.ownerId = ownerId;
    object.purpose = "seed";
    // The file name is the key's last path segment. A key without '/' gives npos + 1 = 0 and so
    // keeps the whole key.
    object.fileName = objectKey.substr(objectKey.rfind('/') + 1);
    object.mimeType = mimeType;
    object.sizeBytes = static_cast<long long>(bytes.size());
    object.bytes = std::move(bytes);
    object.state = "completed";
    // This uses assignment rather than emplace, so seeding the same id twice replaces the earlier
    // object.
    state.objects[id] = std::move(object);
    return objectKey;
}

void seedSocial(StudyState &state, system_clock::time_point now)
{
    const auto at = [&](system_clock::duration offset) { return isoTimestamp(now + offset); };

    for (User user : {
             person("u_hanxiaoou", "hanxiaoou@stu.fengda.edu.cn", "韩晓鸥", "中药学", "大四",
                    "天然药物化学助教，芦丁提取实验老手。"),
             person("u_songjiahe", "songjiahe@stu.fengda.edu.cn", "宋嘉禾", "药学", "大三",
                    "药剂学小组组长，正在做缓释片课题。"),
             person("u_liyutong", "liyutong@stu.fengda.edu.cn", "李雨桐", "药物制剂", "大二", "喜欢整理错题本。"),
             person("orvane-intelligence", "", "Orvane Intelligence", nullptr, nullptr,
                    "你的 AI 学习伙伴，随时解答课程问题。"),
         }) {
        // emplace leaves any user already stored under the same id untouched.
        state.users.emplace(user.id, std::move(user));
    }
    // This is set after insertion so that it overrides whatever initialsFor derived from the
    // display name.
    state.users["orvane-intelligence"].initials = "OI";

    // The demo student's avatar lives in the object store like any upload.
    const std::string avatarKey =
        seedObject(state, "obj_avatar_linzhixia", "avatar/u_linzhixia/obj_avatar_linzhixia/avatar.png", "image/png",
                   tinyPng(), kDemo);
    state.users[kDemo].avatarObjectId = "obj_avatar_linzhixia";
    // The avatar link is signed for a year (365 × 24 × 3600 seconds), while the links on posts and
    // lessons last one week.
    state.users[kDemo].avatarUrl = state.signedReadUrl(avatarKey, 365ll * 24 * 3600);

    // Follow lists are per-user sets of ids and need not match. The demo student's list names
    // three people, two of whom list her back, and one student lists her without being on her
    // list.
    state.follows[kDemo] = {"u_zhouyiming", "u_chensiyuan", "u_hanxiaoou"};
    state.follows["u_zhouyiming"] = {kDemo, "u_songjiahe"};
    state.follows["u_chensiyuan"] = {kDemo};
    state.follows["u_xuruonan"] = {kDemo, "u_liyutong"};

    // Posts, newest first; replies carry "reply_to_id".
    auto post = [&](const char *id, const char *author, const char *body, system_clock::duration age,
                    const char *replyTo = nullptr, Json media = Json::array()) {
        // Every post is public and none is a repost. A reply differs only in reply_to_id, and the
        // author goes in `_author_id` beside the other fields.
        state.posts.push_back(Json{{"id", id},
                                   {"body", body},
                                   {"visibility", "public"},
                                   {"reply_to_id", replyTo ? Json(replyTo) : Json(nullptr)},
                                   {"repost_of_id", nullptr},
                                   {"media", std::move(media)},
                                   {"created_at", at(age)},
                                   {"_author_id", author}});
    };
    // The TLC figure is stored under its author's id. Its size_bytes below is recomputed from
    // tinyPng(), which returns the same bytes on every call.
    const std::string figureKey = seedObject(state, "obj_post_tlc", "community_image/u_hanxiaoou/obj_post_tlc/tlc.png",
                                             "image/png", tinyPng(), "u_hanxiaoou");
    post("p_study_group_pharm", "u_songjiahe",
         "#学习小组 本周四晚 7 点图书馆 305 一起刷药理学第二章习题，半衰期计算专场，欢迎带题来！", -35min);
    post("p_rutin_tlc", "u_hanxiaoou",
         "芦丁薄层色谱的 Rf 值总是偏大？检查一下展开剂是不是放久了挥发。附上我们组的 TLC 图。 #天然药物化学 #实验", -3h,
         nullptr,
         Json::array({Json{{"id", "pm_tlc_1"},
                           {"type", "image"},
                           {"object_key", figureKey},
                           {"file_name", "tlc.png"},
                           {"mime_type", "image/png"},
                           {"size_bytes", static_cast<long long>(tinyPng().size())},
                           {"alt", "芦丁 TLC 展开结果"},
                           {"url", state.signedReadUrl(figureKey, 7 * 24 * 3600)}}}));
    post("p_hplc_notes", kDemo,
         "整理了《药物分析》第五章 HPLC 系统适用性的笔记：理论板数、分离度、拖尾因子、重复性一页讲清。 #药物分析 "
         "#期末复习",
         -28h);
    post("r_hplc_31", "u_chensiyuan", "《药物分析》第五章的色谱图我也整理了一份，可以一起对照看看。", -26h,
         "p_hplc_notes");
    post("r_hplc_32", "u_liyutong", "收藏了！分离度公式那里终于看懂了。", -20h, "p_hplc_notes");
    post("p_aspirin_yield", "u_zhouyiming",
         "阿司匹林合成产率只有 62%，重结晶时乙醇加多了吗？明天实验前想和大家对一下。 #药物化学 #实验", -5h);
    post("r_aspirin_1", kDemo, "乙醇少量多次加，热溶后趁热过滤，我们组是 71%。", -4h, "p_aspirin_yield");
    post("p_pharmaceutics_review", kDemo,
         "期末药剂学重点梳理（附思维导图）：片剂、胶囊、注射剂、缓控释。 #药剂学 #期末复习", -4 * 24h);
    post("p_exam_tips", "u_xuruonan",
         "执业药师药学专业知识（一）备考打卡第 12 天，今天背药物代谢酶的诱导剂和抑制剂。 #执业药师", -2 * 24h);
    // Written above thread by thread; the list itself is newest first, as new posts keep it, so
    // a post page reading it backwards gets its replies oldest first.
    std::stable_sort(state.posts.begin(), state.posts.end(), [](const Json &a, const Json &b) {
        // ISO timestamps written in one format sort like the times they name, so comparing the
        // strings with > puts the newest first. stable_sort keeps insertion order for equal times.
        // The HPLC thread ends up ordered r_hplc_32 (-20h), r_hplc_31 (-26h), p_hplc_notes (-28h).
        return a.at("created_at").get<std::string>() > b.at("created_at").get<std::string>();
    });

    // Interactions are sets per post and kind, so naming a user twice still counts once.
    auto mark = [&](const char *postId, const char *kind, std::initializer_list<const char *> who) {
        for (const char *user : who)
            state.interactions[postId][kind].insert(user);
    };
    mark("p_hplc_notes", "likes", {"u_chensiyuan", "u_liyutong", "u_xuruonan"});
    mark("p_hplc_notes", "bookmarks", {"u_liyutong"});
    mark("p_pharmaceutics_review", "likes", {"u_xuruonan", "u_songjiahe"});
    mark("p_rutin_tlc", "likes", {kDemo, "u_zhouyiming"});
    mark("p_rutin_tlc", "bookmarks", {kDemo});
    mark("p_study_group_pharm", "likes", {"u_zhouyiming"});
    mark("p_aspirin_yield", "reposts", {"u_songjiahe"});

    // Shared files, each with its scan state.
    auto resource = [&](const char *id, const char *owner, const char *courseId, const char *title,
                        const char *description, const char *category, const char *fileName, const char *mime,
                        const char *scan, int downloads, system_clock::duration age) {
        // A course id that is not found gives a null `course` field rather than an error. The
        // lookup only succeeds once seedStudy has filled the courses.
        const Json *course = state.courseById(courseId);
        // Each shared file is a small real PDF. tinyPdf drops the Chinese title and Chinese
        // file-name bytes, so mostly the fixed ASCII line shows on its page.
        std::string bytes = tinyPdf(title, std::string("Orvane shared file\n") + fileName);
        // `bytes` is passed by copy because its size is still needed for size_bytes below. The
        // object id is "obj_" plus the resource id, and the key is built from the owner, the
        // resource id and a sanitised file name.
        const std::string key =
            seedObject(state, std::string("obj_") + id,
                       std::string("resource/") + owner + "/" + id + "/" + safeFileName(fileName), mime, bytes, owner);
        // Most files carry the scan state "clean", while the newest upload, forty minutes old,
        // stays "scanning". The course summary is copied from the course record so the resource
        // needs no second lookup.
        state.resources.push_back(
            Json{{"id", id},
                 {"course_id", courseId},
                 {"title", title},
                 {"description", description},
                 {"category", category},
                 {"file_name", fileName},
                 {"mime_type", mime},
                 {"size_bytes", static_cast<long long>(bytes.size())},
                 {"download_count", downloads},
                 {"created_at", at(age)},
                 {"_owner_id", owner},
                 {"_scan_state", scan},
                 {"_object_key", key},
                 {"course",
                  course ? Json{{"id", course->at("id")}, {"name", course->at("name")}, {"code", course->at("code")}}
                         : Json(nullptr)}});
    };
    resource("res_pharm_mindmap", "u_songjiahe", "c_pharmacology", "药理学第一至五章思维导图",
             "按章节整理，含药动学公式。", "学习资料", "药理学思维导图.pdf", "application/pdf", "clean", 86, -6 * 24h);
    resource("res_hplc_cheatsheet", kDemo, "c_pharm_analysis", "HPLC 系统适用性速查表", "四项参数与药典要求一页纸。",
             "笔记", "HPLC速查表.pdf", "application/pdf", "clean", 41, -27h);
    resource("res_medchem_past", "u_zhouyiming", "c_medchem", "药物化学 2023 期末真题（回忆版）", "含部分答案。",
             "复习资料", "药物化学期末回忆版.pdf", "application/pdf", "clean", 132, -10 * 24h);
    resource("res_rutin_report", "u_hanxiaoou", "c_natural_products", "芦丁提取实验报告范例",
             "去年的优秀报告，仅供参考格式。", "实验资料", "芦丁提取实验报告.docx",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "scanning", 0, -40min);
    resource("res_biochem_slides", "u_chensiyuan", "c_biochem", "糖代谢复习课件",
             "自制复习课件，含糖酵解与三羧酸循环。", "复习资料", "糖代谢复习.pptx",
             "application/vnd.openxmlformats-officedocument.presentationml.presentation", "clean", 57, -3 * 24h);

    // Direct-message threads of the demo student.
    auto thread = [&](const char *id, const char *other, const char *stateText, Json request) {
        state.dmThreads.push_back(Json{{"id", id},
                                       {"relationship_state", stateText},
                                       {"request", std::move(request)},
                                       {"_members", Json::array({kDemo, other})}});
        // Creating a thread resets its message list to empty, so each thread call must come before
        // its messages.
        state.dmMessages[id] = Json::array();
    };
    auto message = [&](const char *threadId, const char *id, const char *sender, const char *body,
                       system_clock::duration age, bool read) {
        // A read message gets a read time five minutes after it was sent, and an unread one gets
        // null. Messages are appended in call order, which here is oldest first per thread.
        state.dmMessages[threadId].push_back(Json{{"id", id},
                                                  {"thread_id", threadId},
                                                  {"sender_id", sender},
                                                  {"body", body},
                                                  {"status", "sent"},
                                                  {"created_at", at(age)},
                                                  {"read_at", read ? Json(at(age + 5min)) : Json(nullptr)}});
    };
    thread("t_orvane_ai", "orvane-intelligence", "active", nullptr);
    message("t_orvane_ai", "m_ai_1", kDemo, "帮我用一句话区分效能和效价强度。", -2 * 24h, true);
    message("t_orvane_ai", "m_ai_2", "orvane-intelligence",
            "效能是药物能产生的最大效应，效价强度是产生一定效应所需的剂量——剂量越小，效价强度越高。", -2 * 24h + 1min,
            true);
    thread("t_zhouyiming", "u_zhouyiming", "active", nullptr);
    message("t_zhouyiming", "m_zy_1", kDemo, "明天药化实验几点集合？", -3h, true);
    message("t_zhouyiming", "m_zy_2", "u_zhouyiming", "八点半，实验楼 B203。", -2h - 40min, true);
    message("t_zhouyiming", "m_zy_3", "u_zhouyiming", "明天药化实验的预习报告写完了吗？想和你对一下产率的计算。",
            -2h - 13min, false);
    thread("t_chensiyuan", "u_chensiyuan", "active", nullptr);
    message("t_chensiyuan", "m_cs_1", "u_chensiyuan", "色谱图整理好了，发你邮箱了。", -26h, true);
    message("t_chensiyuan", "m_cs_2", kDemo, "收到，谢谢！", -25h, true);
    // The pending thread carries a message request from the other student to the demo student, and
    // the rejected thread a request she sent. Active threads have a null request.
    thread("t_xuruonan", "u_xuruonan", "pending",
           Json{{"id", "mr_xuruonan"}, {"sender_id", "u_xuruonan"}, {"recipient_id", kDemo}, {"state", "pending"}});
    message("t_xuruonan", "m_xr_1", "u_xuruonan", "你好！看到你的药剂学梳理帖，想请教一下缓释片的释放机制～", -6h,
            false);
    thread("t_songjiahe", "u_songjiahe", "rejected",
           Json{{"id", "mr_songjiahe"}, {"sender_id", kDemo}, {"recipient_id", "u_songjiahe"}, {"state", "rejected"}});
    message("t_songjiahe", "m_sj_1", kDemo, "想加入你们的缓释片课题组，可以聊聊吗？", -8 * 24h, true);
}

} // namespace studyservice
