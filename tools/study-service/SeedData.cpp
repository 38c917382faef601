/*
 * Builds the demo's starting world in a StudyState. It wipes the state, then adds the demo
 * student, three classmates and her five notifications. It hands courses, lessons and jobs to
 * seedStudy, and people, posts and messages to seedSocial, then writes her billing summary. Every
 * time is computed from the `now` passed in, so a restart moves the whole world along with the
 * clock. The two local helpers only fill structs from literals, and starterBillingSummary and
 * plans build fresh Json on each call without touching any state.
 */
#include "SeedData.h"

#include "SeedCatalogue.h"

namespace studyservice {

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Every seeded student gets the same timezone and both completion flags set, so no seeded account
// lands in profile setup or onboarding. Initials are derived from the display name rather than
// passed in.
User student(const char *id, const char *email, const char *name, const char *program, const char *yearLabel,
             const char *bio)
{
    User user;
    user.id = id;
    user.email = email;
    user.name = name;
    user.initials = StudyState::initialsFor(name);
    user.program = program;
    user.yearLabel = yearLabel;
    user.bio = bio;
    user.timezone = "Asia/Shanghai";
    user.profileCompleted = true;
    user.onboardingCompleted = true;
    return user;
}

Notification notification(const char *id, const char *kind, const char *title, const char *body, const char *actionUrl,
                          const char *entityType, const char *entityId, std::string createdAt,
                          std::optional<std::string> readAt = std::nullopt)
{
    Notification n;
    n.id = id;
    n.kind = kind;
    n.title = title;
    n.body = body;
    n.actionUrl = actionUrl;
    n.entityType = entityType;
    n.entityId = entityId;
    n.createdAt = std::move(createdAt);
    // A notification counts as read exactly when a read time is given, so the flag and the time
    // cannot disagree. Of the five below, the two that pass a second timestamp are the read ones.
    n.read = readAt.has_value();
    n.readAt = std::move(readAt);
    return n;
}

} // namespace

void SeedData::seed(StudyState &state, system_clock::time_point now)
{
    // Clearing first makes seeding repeatable: the maps below are filled with emplace, which would
    // keep a stale user with the same id rather than replace it.
    state.clear();

    User demo = student(kDemoStudentId, kDemoStudentEmail, "林知夏", "药学", "大三",
                        "药学院 2022 级，喜欢把药理机制画成流程图。");
    state.users.emplace(demo.id, demo);
    // The loop variable copies each element out of the initializer list, whose elements are const
    // and cannot be moved from. The copy can then be moved into the map.
    for (User classmate : {
             student("u_zhouyiming", "zhouyiming@stu.fengda.edu.cn", "周一鸣", "药学", "大三",
                     "药化实验课代表，欢迎一起讨论合成路线。"),
             student("u_chensiyuan", "chensiyuan@stu.fengda.edu.cn", "陈思远", "药物分析", "大三",
                     "色谱与光谱爱好者。"),
             student("u_xuruonan", "xuruonan@stu.fengda.edu.cn", "许若楠", "临床药学", "大二",
                     "正在准备执业药师考试的路上。"),
         }) {
        state.users.emplace(classmate.id, std::move(classmate));
    }

    // Newest first, as the list answers them. One time carries milliseconds and one a +08:00 offset,
    // as real services mix them.
    state.notifications[kDemoStudentId] = {
        notification("n_cw_pharmacology_ch3", "courseware_ready", "课件已生成：药理学 · 第三章",
                     "「受体与药物作用」的课件已经准备好，可以开始学习了。", "/courses/c_pharmacology", "course",
                     "c_pharmacology", isoTimestamp(now - 5min, true)),
        notification("n_lesson_pk_halflife", "lesson_ready", "新课时已就绪：一级消除动力学",
                     "「一级消除动力学与半衰期」已生成，附 6 道练习题。", "/lessons/l_pk_halflife", "lesson",
                     "l_pk_halflife", isoTimestamp(now - 42min)),
        notification("n_dm_zhouyiming", "direct_message", "周一鸣 给你发来私信",
                     "明天药化实验的预习报告写完了吗？想和你对一下产率的计算。", "/messages/t_zhouyiming", "thread",
                     "t_zhouyiming", isoTimestamp(now - 2h - 13min, false, 8 * 60)),
        notification("n_reply_hplc_notes", "reply", "陈思远 回复了你的帖子",
                     "《药物分析》第五章的色谱图我也整理了一份，可以一起对照看看。",
                     "/community/posts/p_hplc_notes?reply=r_hplc_31", "post", "p_hplc_notes", isoTimestamp(now - 26h),
                     isoTimestamp(now - 20h)),
        notification("n_like_pharmaceutics", "like", "许若楠 赞了你的帖子", "期末药剂学重点梳理（附思维导图）",
                     "/community/posts/p_pharmaceutics_review", "post", "p_pharmaceutics_review",
                     isoTimestamp(now - 72h - 3h), isoTimestamp(now - 70h)),
    };

    // The order matters. seedSocial looks courses up by id for its shared files and writes avatar
    // fields through `users[kDemo]`. So the courses from seedStudy and the demo user above must
    // already exist, or the avatar would land on a freshly created empty record.
    seedStudy(state, now);
    seedSocial(state, now);

    // The entitlement and the monthly grant share one end date, so both lapse together 18 days
    // from now.
    const std::string periodEnd = isoTimestamp(now + 18 * 24h);
    // The figures agree with one another. The grants hold 2000 + 1000 = 3000 credits, their
    // available 1260 + 600 equals available_credits 1860, and 1860 / 3000 gives the 62 percent
    // remaining.
    state.billing[kDemoStudentId] = Json{
        {"brand", "Orvane"},
        {"credit_token_ratio", "1 Credit = 1000 tokens"},
        {"plan", "plus"},
        {"available_credits", 1860},
        {"credit_usage", Json{{"remaining_percent", 62.0}, {"remaining", 1860}}},
        {"unlimited_credits", false},
        {"is_internal_plan", false},
        {"lifetime_credits_used", 4140},
        {"outstanding_credits", 120},
        {"entitlement",
         Json{
             {"source", "app_store"},
             {"product_id", "local.qovi.orvane.plus.monthly"},
             {"plan", "plus"},
             {"status", "active"},
             {"period_end_at", periodEnd},
         }},
        {"grants", Json::array({
                       Json{{"id", "g_monthly_base_plus"},
                            {"type", "monthly_base"},
                            {"plan", "plus"},
                            {"amount", 2000},
                            {"used", 740},
                            {"available", 1260},
                            {"expires_at", periodEnd},
                            {"requires_active_subscription", true}},
                       Json{{"id", "g_new_user_bonus"},
                            {"type", "new_user_bonus"},
                            {"plan", "plus"},
                            {"amount", 1000},
                            {"used", 400},
                            {"available", 600},
                            {"expires_at", isoTimestamp(now + 9 * 24h)},
                            {"requires_active_subscription", false}},
                   })},
        {"plans", plans()},
    };
}

Json SeedData::starterBillingSummary(system_clock::time_point now)
{
    // This is a fresh account's summary: no entitlement, one welcome grant usable without a
    // subscription for 30 days, and credits at 100 percent. The grant id gets a random hex suffix,
    // so ids from separate calls are unlikely to clash.
    return Json{
        {"brand", "Orvane"},
        {"credit_token_ratio", "1 Credit = 1000 tokens"},
        {"plan", "plus"},
        {"available_credits", 1000},
        {"credit_usage", Json{{"remaining_percent", 100}, {"remaining", 1000}}},
        {"unlimited_credits", false},
        {"is_internal_plan", false},
        {"lifetime_credits_used", 0},
        {"outstanding_credits", 0},
        {"entitlement", nullptr},
        {"grants", Json::array({
                       Json{{"id", "g_welcome_" + randomHex(4)},
                            {"type", "new_user_bonus"},
                            {"plan", "plus"},
                            {"amount", 1000},
                            {"used", 0},
                            {"available", 1000},
                            {"expires_at", isoTimestamp(now + 30 * 24h)},
                            {"requires_active_subscription", false}},
                   })},
        {"plans", plans()},
    };
}

// The plan list is rebuilt on every call and used by both summaries, so the seeded and the starter
// summary list the same plans.
Json SeedData::plans()
{
    // The wording mixes English credit lines and Chinese ones, as the service's catalogue does.
    return Json::array({
        Json{{"id", "plus"},
             {"name", "Plus"},
             {"monthly_credits", 2000},
             {"member_bonus_credits", 0},
             {"products", Json::array({"local.qovi.orvane.plus.monthly", "local.qovi.orvane.plus.yearly"})},
             {"benefits", Json::array({"每月 2,000 Credits", "AI 课件与课时生成", "课时助教问答"})}},
        Json{{"id", "pro"},
             {"name", "Orvane Pro"},
             {"monthly_credits", 6000},
             {"member_bonus_credits", 600},
             {"products", Json::array({"local.qovi.orvane.pro.monthly", "local.qovi.orvane.pro.yearly"})},
             {"benefits",
              Json::array({"Monthly credits: 6,000", "会员赠送额度 600 Credits", "优先生成队列", "笔记导出 PDF"})}},
        Json{{"id", "ultra"},
             {"name", "Ultra"},
             {"monthly_credits", 20000},
             {"member_bonus_credits", 3000},
             {"products", Json::array({"local.qovi.orvane.ultra.monthly"})},
             {"benefits", Json::array({"每月 20,000 Credits 使用额度", "个性化讲解风格（即将开放）", "优先生成队列",
                                       "笔记导出 PDF"})}},
    });
}

} // namespace studyservice
