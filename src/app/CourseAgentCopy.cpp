/*
 * Turns machine keys of course-generation jobs into display text. Status labels and tones come
 * from a seven-row table matched on the exact state, stage labels from a nine-row table, and the
 * retry card is built from fixed sentences plus a reason picked by matching the error code against
 * ordered rules. Absent or unknown keys fall back to a default text rather than an empty one.
 */
#include "app/CourseAgentCopy.h"

#include <array>
#include <utility>

namespace CourseAgentCopy {

namespace {

// One row per known job state: its key, its label and its tag tone, all pointing at literals of
// static lifetime.
struct StatusText
{
    const char16_t *state;
    const char16_t *label;
    Tag::Tone tone;
};

constexpr std::array<StatusText, 7> statusTable = {{
    {u"queued", u"排队中", Tag::Tone::Accent},
    {u"running", u"生成中", Tag::Tone::Accent},
    {u"cancel_requested", u"正在停止", Tag::Tone::Accent},
    {u"awaiting_approval", u"待确认", Tag::Tone::Accent},
    {u"succeeded", u"已发布", Tag::Tone::Sage},
    {u"failed", u"可重试", Tag::Tone::Danger},
    {u"cancelled", u"已停止", Tag::Tone::Danger},
}};

// Returns a pointer into the static table, valid for the whole run; an absent or unknown state
// gives nullptr so callers use their published-based fallback.
const StatusText *knownStatus(const std::optional<QString> &state)
{
    if (!state)
        return nullptr;
    for (const StatusText &row : statusTable) {
        // Exact, case-sensitive comparison: "Failed" matches no row.
        if (*state == QString::fromUtf16(row.state))
            return &row;
    }
    return nullptr;
}

constexpr std::array<std::pair<const char16_t *, const char16_t *>, 9> stageTable = {{
    {u"ingestion", u"验证 Teaching 来源"},
    {u"parse", u"解析页面与素材"},
    {u"visual_audit", u"准备整页配图"},
    {u"knowledge_plan", u"建立知识结构"},
    {u"lesson_write", u"撰写课程正文"},
    {u"quiz_generate", u"生成逐点 Quiz"},
    {u"coverage_validate", u"检查来源与覆盖"},
    {u"preview", u"生成可审阅草稿"},
    {u"publish", u"发布课程"},
}};

// Rules are tried top down and the first match wins; for example
// "course_structure_invalid_timeout" gets the structure reason, not the model one, because that
// prefix is checked before the suffixes.
QString reasonFor(const QString &code)
{
    if (code.contains(QStringLiteral("heading_or_quiz_not_bilingual")))
        return QStringLiteral("正文已保存，之前仅因标题或 Quiz 缺少译文而暂停。新版将单独补译，不再因此重写课程。");
    if (code.startsWith(QStringLiteral("course_structure_invalid")))
        return QStringLiteral("当前片段的格式或必需字段尚未补齐，已完成章节已保留。");
    static const std::array<const char *, 5> modelSuffixes = {"_response_invalid", "_connection_failed",
                                                              "_provider_failed", "_rate_limited", "_timeout"};
    // A model failure is the exact code "model_providers_unavailable" or any code ending in one of
    // the five suffixes, such as "lesson_write_timeout".
    bool model = code == QStringLiteral("model_providers_unavailable");
    for (const char *suffix : modelSuffixes)
        model = model || code.endsWith(QLatin1String(suffix));
    if (model)
        return QStringLiteral(
            "模型接口多次返回异常，自动重试后仍未成功。已完成的片段已保存，继续时只补生成未完成的部分。");
    if (code.startsWith(QStringLiteral("course_quality_gate_failed")))
        return QStringLiteral("部分内容未通过旧版质检。重试将使用不额外调用 AI 审核的新流程。");
    // Exact match only; a code with anything appended falls through to the default.
    if (code == QStringLiteral("course_credits_exhausted"))
        return QStringLiteral("可用 Credits 不足，请补充后继续。");
    // Also the reason for an absent code, which the caller turns into an empty text.
    return QStringLiteral("生成暂时停止。");
}

} // namespace

QString statusLabel(const std::optional<QString> &state, bool published)
{
    // A known state wins whatever `published` says: "failed" on a published course still reads as
    // retryable.
    if (const StatusText *row = knownStatus(state))
        return QString::fromUtf16(row->label);
    return published ? QStringLiteral("已发布") : QStringLiteral("待生成");
}

Tag::Tone statusTone(const std::optional<QString> &state, bool published)
{
    if (const StatusText *row = knownStatus(state))
        return row->tone;
    // Only here can the tone be Neutral: no state or an unknown one on an unpublished course.
    return published ? Tag::Tone::Sage : Tag::Tone::Neutral;
}

QString stageLabel(const QString &stage)
{
    for (const auto &[key, label] : stageTable) {
        if (stage == QString::fromUtf16(key))
            return QString::fromUtf16(label);
    }
    // Unknown or empty stage keys share one generic label.
    return QStringLiteral("处理中");
}

RetryCopy retryCopy(const QString &state, bool standard, const std::optional<QString> &errorCode)
{
    const bool cancelled = state == QStringLiteral("cancelled");
    RetryCopy copy;
    // The button depends only on whether the run was cancelled, even on the repaired path below.
    copy.button = cancelled ? QStringLiteral("重新生成") : QStringLiteral("继续生成");
    // An absent code compares unequal here and takes the general path.
    if (errorCode == QStringLiteral("course_checkpoint_repaired")) {
        copy.title = cancelled ? QStringLiteral("本次生成已取消") : QStringLiteral("已修复，可以继续剩余章节");
        copy.detail = QStringLiteral("停止原因已修复，修复后的章节已保存；继续时只生成剩余章节，不重写已有内容。") +
                      QStringLiteral("原始要求保持不变，无需重新提交。");
        return copy;
    }
    // `standard` only picks which sentence about the requirements is shown.
    const QString requirements =
        standard ? QStringLiteral("重新生成将使用最新通用规范。") : QStringLiteral("重新生成会保留你的定制要求。");
    const QString checkpoint = QStringLiteral("仅兼容当前规范的检查点会被复用。");
    if (cancelled) {
        copy.title = QStringLiteral("本次生成已取消");
        copy.detail = QStringLiteral("运行记录和原始要求已保留。") + requirements + checkpoint;
    } else {
        copy.title = QStringLiteral("课程尚未全部生成，已有内容已保存");
        // An absent code becomes the empty text, which reasonFor answers with its default reason.
        copy.detail = reasonFor(errorCode.value_or(QString())) + QStringLiteral("已验证的片段和原始要求已保存。") +
                      requirements + checkpoint;
    }
    return copy;
}

} // namespace CourseAgentCopy
