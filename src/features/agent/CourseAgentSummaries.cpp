#include "features/agent/CourseAgentSummaries.h"

#include "app/CourseAgentCopy.h"
#include "model/Coding.h"

#include <cmath>

namespace CourseAgentSummaries {

namespace {

// An artifact's fields; any content that is not an object has none.
const JSONValue *entry(const AgentArtifact &artifact, const QString &key)
{
    return artifact.content.find(key);
}

qint64 countOf(const JSONValue *value)
{
    const JSONValue::Array *items = value ? value->array() : nullptr;
    return items ? qint64(items->size()) : 0;
}

qint64 numberOf(const JSONValue *value)
{
    if (!value)
        return 0;
    return value->intValue().value_or(0);
}

std::optional<QString> textOf(const JSONValue *value)
{
    if (!value)
        return std::nullopt;
    return scalarText(*value);
}

// Only the boolean false turns the AI review off; a text "false" is no answer at all.
bool aiReviewDisabled(const AgentArtifact &artifact)
{
    const JSONValue *value = entry(artifact, QStringLiteral("ai_review_enabled"));
    const bool *flag = value ? value->boolean() : nullptr;
    return flag && !*flag;
}

bool keepsOriginalPages(const AgentArtifact &artifact)
{
    return textOf(entry(artifact, QStringLiteral("policy"))) == QStringLiteral("original-pages-v4");
}

QString decimal(qint64 number)
{
    return QString::number(number);
}

} // namespace

std::optional<QString> scalarText(const JSONValue &value)
{
    if (const QString *text = value.string())
        return *text;
    if (const qint64 *integer = value.integer())
        return QString::number(*integer);
    if (const double *number = value.floating()) {
        // The JSON writer prints the shortest text that reads back to the same double and keeps
        // ".0" on integral values, switching to an exponent for large and tiny magnitudes.
        if (!std::isfinite(*number))
            return std::nullopt; // no JSON text carries one; the writer would print "null"
        return QString::fromUtf8(encodeRecord(JSONValue(*number)));
    }
    return std::nullopt;
}

QString eventTitle(const AgentEvent &event)
{
    const auto stage = event.data.find(QStringLiteral("stage"));
    if (stage != event.data.end()) {
        // A numeric stage still counts as named: it matches no stage and reads "处理中".
        if (const std::optional<QString> text = scalarText(stage->second))
            return CourseAgentCopy::stageLabel(*text);
    }
    const QString &type = event.eventType;
    if (type == u"run_created")
        return QStringLiteral("运行已创建");
    if (type == u"artifact_updated")
        return QStringLiteral("产物已更新");
    if (type == u"approval_required")
        return QStringLiteral("等待你的确认");
    if (type == u"cancel_requested")
        return QStringLiteral("正在安全停止");
    if (type == u"done")
        return QStringLiteral("运行结束");
    if (type == u"error")
        return QStringLiteral("运行停止");
    return QStringLiteral("进度更新");
}

QString eventSymbol(const AgentEvent &event)
{
    const QString &type = event.eventType;
    if (type == u"error")
        return QStringLiteral("exclamationmark.circle.fill");
    if (type == u"stage_completed" || type == u"done")
        return QStringLiteral("checkmark.circle.fill");
    if (type == u"approval_required")
        return QStringLiteral("checkmark.seal.fill");
    if (type == u"artifact_updated")
        return QStringLiteral("doc.text.fill");
    return QStringLiteral("circle.fill");
}

QString artifactSummary(const AgentArtifact &artifact)
{
    const QString &type = artifact.artifactType;
    if (type == u"knowledge_outline") {
        const qint64 units = countOf(entry(artifact, QStringLiteral("units")));
        return decimal(units) + QStringLiteral(" 个学习单元 · ") +
               (aiReviewDisabled(artifact) ? QStringLiteral("大纲已保存") : QStringLiteral("大纲已审核"));
    }
    if (type == u"visual_audit") {
        const qint64 approved = numberOf(entry(artifact, QStringLiteral("approved_count")));
        if (aiReviewDisabled(artifact))
            return decimal(approved) + QStringLiteral(" 页原图 · 不调用 AI 审核");
        if (keepsOriginalPages(artifact)) {
            const bool passed = textOf(entry(artifact, QStringLiteral("ai_review_status"))) == QStringLiteral("passed");
            return decimal(approved) + QStringLiteral(" 页原图 · AI 审核") +
                   (passed ? QStringLiteral("通过") : QStringLiteral("待完成"));
        }
        const qint64 rejected = numberOf(entry(artifact, QStringLiteral("rejected_count")));
        return decimal(approved) + QStringLiteral(" 张通过 · ") + decimal(rejected) + QStringLiteral(" 张移除");
    }
    // The lesson draft and any type the client does not know yet.
    const JSONValue *content = entry(artifact, QStringLiteral("content"));
    const qint64 sections = content ? countOf(content->find(QStringLiteral("sections"))) : 0;
    const qint64 points = countOf(entry(artifact, QStringLiteral("knowledge_points")));
    return decimal(sections) + QStringLiteral(" 个章节 · ") + decimal(points) +
           QStringLiteral(" 个知识点 · 发布前可审阅");
}

QString auditNote(const AgentArtifact &artifact)
{
    if (aiReviewDisabled(artifact))
        return QStringLiteral("仅执行页码、双语结构与 Quiz 程序校验，不调用 AI 审核。重要知识请对照原课件。");
    if (keepsOriginalPages(artifact))
        return QStringLiteral("完整保留原页；AI 审核知识点、讲解与 Quiz");
    return QStringLiteral("Logo、模板、装饰图和重复素材已排除");
}

std::optional<LessonContent> decodedDraft(const AgentArtifact &artifact)
{
    const JSONValue *content = entry(artifact, QStringLiteral("content"));
    if (!content)
        return std::nullopt;
    // Read as a service answer is: snake_case keys become the record's fields.
    return decodeJSONValueAs<LessonContent>(*content);
}

} // namespace CourseAgentSummaries
