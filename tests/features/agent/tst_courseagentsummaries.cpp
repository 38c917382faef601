/*
 * Table-driven tests of the CourseAgentSummaries helpers, which turn agent events and artifacts
 * carrying loosely typed JSON into the texts and symbols the workspace shows. Each case is written
 * as a Json literal and decoded through the model's JSONValue coder by the local helpers. It is
 * then wrapped in an AgentEvent or AgentArtifact before it reaches the function under test. The
 * rows pin down how each helper treats values of the wrong type: a stage, count or content of an
 * unexpected kind falls back to a default instead of failing. The decodedDraft rows also check
 * which parts of a decoded lesson stay absent.
 */
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "features/agent/CourseAgentSummaries.h"
#include "model/JsonCoding.h"

#include <QTest>

namespace {

// Runs the same decoding the model uses, so the helpers under test see exactly the JSONValue a
// service answer would produce.
JSONValue valueOf(const Json &json)
{
    return coding::ValueCoder<JSONValue>::decode(json);
}

// Builds an event with a fixed id, so only the type and data vary between rows. The data must be a
// JSON object, because the result of object() is dereferenced without a check.
AgentEvent agentEvent(const QString &type, const Json &data)
{
    AgentEvent made;
    made.id = QStringLiteral("e1");
    made.eventType = type;
    made.data = *valueOf(data).object();
    return made;
}

// Unlike an event's data, an artifact's content is kept as any JSON value, so rows can pass text
// or a bare string where an object is expected.
AgentArtifact artifact(const QString &type, const Json &content)
{
    AgentArtifact made;
    made.id = QStringLiteral("a1");
    made.artifactType = type;
    made.content = valueOf(content);
    return made;
}

// Expected audit notes, one per outcome the rows cover: disabledNote when AI review is turned off,
// originalPagesNote for the original-pages policy and filteredNote for every other case.
const QString disabledNote =
    QStringLiteral("仅执行页码、双语结构与 Quiz 程序校验，不调用 AI 审核。重要知识请对照原课件。");
const QString originalPagesNote = QStringLiteral("完整保留原页；AI 审核知识点、讲解与 Quiz");
const QString filteredNote = QStringLiteral("Logo、模板、装饰图和重复素材已排除");

} // namespace

// Each pair of slots follows QTest's data-driven convention: the _data slot fills a table, and the
// slot of the same name runs once per row and reads the row through QFETCH.
class TestCourseAgentSummaries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One rule writes every scalar the workspace shows; a value without a text gives none, not "".
    void scalarText_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("text") << Json("lesson_write") << std::optional<QString>(QStringLiteral("lesson_write"));
        // Empty text still counts as text: it yields an empty QString, not an empty optional.
        QTest::newRow("empty text") << Json("") << std::optional<QString>(QString());
        QTest::newRow("integer") << Json(3) << std::optional<QString>(QStringLiteral("3"));
        QTest::newRow("negative integer") << Json(-12) << std::optional<QString>(QStringLiteral("-12"));
        QTest::newRow("fraction") << Json(2.5) << std::optional<QString>(QStringLiteral("2.5"));
        // An integral double keeps ".0" so it reads differently from an integer: 2.0 gives "2.0"
        // while 3 gives "3".
        QTest::newRow("integral double keeps .0") << Json(2.0) << std::optional<QString>(QStringLiteral("2.0"));
        // Doubles print in the shortest form that reads back to the same value, so 0.1 shows as
        // "0.1" and not with its full binary expansion.
        QTest::newRow("shortest round trip") << Json(0.1) << std::optional<QString>(QStringLiteral("0.1"));
        // Large and tiny magnitudes switch to exponent notation with a signed, at least two-digit
        // exponent, as in "1e+16" and "1e-05".
        QTest::newRow("large double") << Json(1e16) << std::optional<QString>(QStringLiteral("1e+16"));
        QTest::newRow("tiny double") << Json(1e-5) << std::optional<QString>(QStringLiteral("1e-05"));
        // The expected value here is an empty optional, which QCOMPARE tells apart from the empty
        // string of the "empty text" row.
        QTest::newRow("true") << Json(true) << std::optional<QString>();
        QTest::newRow("false") << Json(false) << std::optional<QString>();
        QTest::newRow("null") << Json(nullptr) << std::optional<QString>();
        QTest::newRow("list") << Json::array({1}) << std::optional<QString>();
        QTest::newRow("object") << Json::object() << std::optional<QString>();
    }
    void scalarText()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(CourseAgentSummaries::scalarText(valueOf(value)), text);
    }

    // The stage is read through the scalar rule above. A number becomes text such as "3", which
    // names no known stage, so it gets the generic in-progress title. A boolean, null, list or
    // object has no text, so the title falls back to the one for the event type.
    void eventRow_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("named stage") << "stage_started" << Json{{"stage", "lesson_write"}} << "撰写课程正文"
                                     << "circle.fill";
        // The title comes from the stage, but the symbol still follows the type "done": the symbol
        // depends on the event type alone.
        QTest::newRow("stage wins over type") << "done" << Json{{"stage", "parse"}} << "解析页面与素材"
                                              << "checkmark.circle.fill";
        QTest::newRow("unknown stage") << "stage_progress" << Json{{"stage", "polish"}} << "处理中"
                                       << "circle.fill";
        QTest::newRow("integer stage") << "stage_progress" << Json{{"stage", 3}} << "处理中"
                                       << "circle.fill";
        QTest::newRow("floating stage") << "stage_completed" << Json{{"stage", 2.5}} << "处理中"
                                        << "checkmark.circle.fill";
        QTest::newRow("boolean stage falls back") << "done" << Json{{"stage", true}} << "运行结束"
                                                  << "checkmark.circle.fill";
        QTest::newRow("null stage falls back") << "error" << Json{{"stage", nullptr}} << "运行停止"
                                               << "exclamationmark.circle.fill";
        QTest::newRow("list stage falls back")
            << "run_created" << Json{{"stage", Json::array({"parse"})}} << "运行已创建"
            << "circle.fill";
        QTest::newRow("object stage falls back")
            << "approval_required" << Json{{"stage", Json::object()}} << "等待你的确认"
            << "checkmark.seal.fill";
        // A progress event with no stage at all gets the title for its type, not the unknown-stage
        // one.
        QTest::newRow("stage-less progress") << "stage_progress" << Json::object() << "进度更新"
                                             << "circle.fill";
        QTest::newRow("artifact") << "artifact_updated" << Json{{"message", "大纲"}} << "产物已更新"
                                  << "doc.text.fill";
        QTest::newRow("stopping") << "cancel_requested" << Json::object() << "正在安全停止"
                                  << "circle.fill";
        // The plain "message" type shares the progress title and the default symbol.
        QTest::newRow("message") << "message" << Json::object() << "进度更新"
                                 << "circle.fill";
    }
    void eventRow()
    {
        QFETCH(QString, type);
        QFETCH(Json, data);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        // Both helpers read the same event, so one row checks the title and the symbol together.
        const AgentEvent row = agentEvent(type, data);
        QCOMPARE(CourseAgentSummaries::eventTitle(row), title);
        QCOMPARE(CourseAgentSummaries::eventSymbol(row), symbol);
    }

    void artifactLines_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Json>("content");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("note");
        // The unit count is the length of the "units" list. Review counts as enabled when
        // ai_review_enabled is absent, so the summary says the outline was reviewed.
        QTest::newRow("outline") << "knowledge_outline" << Json{{"units", Json::array({1, 2, 3, 4, 5, 6})}}
                                 << "6 个学习单元 · 大纲已审核" << filteredNote;
        QTest::newRow("outline without review")
            << "knowledge_outline" << Json{{"units", Json::array({1})}, {"ai_review_enabled", false}}
            << "1 个学习单元 · 大纲已保存" << disabledNote;
        // Content that is not an object reads as zero units, with review still treated as enabled.
        QTest::newRow("outline not an object")
            << "knowledge_outline" << Json("units") << "0 个学习单元 · 大纲已审核" << filteredNote;
        // A count given as text is read as a number here: "7" shows as 7 pages.
        QTest::newRow("audit without review, count as text")
            << "visual_audit" << Json{{"ai_review_enabled", false}, {"approved_count", "7"}}
            << "7 页原图 · 不调用 AI 审核" << disabledNote;
        // The original-pages policy with no review status shows as pending, and a missing
        // approved_count gives 0 pages.
        QTest::newRow("original pages pending") << "visual_audit" << Json{{"policy", "original-pages-v4"}}
                                                << "0 页原图 · AI 审核待完成" << originalPagesNote;
        // A fractional count is cut toward zero, so 2.9 shows as 2.
        QTest::newRow("original pages passed, count truncated") << "visual_audit"
                                                                << Json{{"ai_review_enabled", true},
                                                                        {"policy", "original-pages-v4"},
                                                                        {"ai_review_status", "passed"},
                                                                        {"approved_count", 2.9}}
                                                                << "2 页原图 · AI 审核通过" << originalPagesNote;
        // Any other policy uses the filtered wording, with both counts defaulting to 0.
        QTest::newRow("other policy, no counts")
            << "visual_audit" << Json{{"policy", "other"}} << "0 张通过 · 0 张移除" << filteredNote;
        QTest::newRow("filtered counts") << "visual_audit" << Json{{"approved_count", 10}, {"rejected_count", 3}}
                                         << "10 张通过 · 3 张移除" << filteredNote;
        // Only a JSON false turns review off. The text "false" leaves it on, so the filtered
        // wording and note apply.
        QTest::newRow("text false does not disable")
            << "visual_audit" << Json{{"ai_review_enabled", "false"}, {"approved_count", 4}} << "4 张通过 · 0 张移除"
            << filteredNote;
        // Sections are counted inside the nested content, while knowledge points are counted at
        // the artifact's top level.
        QTest::newRow("draft") << "lesson_draft"
                               << Json{{"content", Json{{"sections", Json::array({Json::object(), Json::object()})}}},
                                       {"knowledge_points", Json::array({1, 2, 3})}}
                               << "2 个章节 · 3 个知识点 · 发布前可审阅" << filteredNote;
        QTest::newRow("empty draft") << "lesson_draft" << Json::object() << "0 个章节 · 0 个知识点 · 发布前可审阅"
                                     << filteredNote;
        // A knowledge_points given as text counts as zero, unlike approved_count, where the text
        // "7" was read as 7.
        QTest::newRow("draft content not an object")
            << "lesson_draft" << Json{{"content", "text"}, {"knowledge_points", "3"}}
            << "0 个章节 · 0 个知识点 · 发布前可审阅" << filteredNote;
        // Any type other than the outline and the audit falls through to the draft wording.
        QTest::newRow("unknown type reads as a draft")
            << "slides" << Json{{"content", Json{{"sections", Json::array({1})}}}}
            << "1 个章节 · 0 个知识点 · 发布前可审阅" << filteredNote;
    }
    void artifactLines()
    {
        QFETCH(QString, type);
        QFETCH(Json, content);
        QFETCH(QString, summary);
        QFETCH(QString, note);
        const AgentArtifact made = artifact(type, content);
        QCOMPARE(CourseAgentSummaries::artifactSummary(made), summary);
        QCOMPARE(CourseAgentSummaries::auditNote(made), note);
    }

    // Headings of the decoded sections, "none" when there is no draft, "-" for a draft without
    // sections; the snake_case field shows the keys are read as a service answer's.
    void decodedDraft_data()
    {
        QTest::addColumn<Json>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("content is text") << Json{{"content", "text"}} << "none";
        QTest::newRow("no content entry") << Json{{"sections", Json::array()}} << "none";
        // Artifact content that is not an object gives no draft at all.
        QTest::newRow("artifact content not an object") << Json("draft") << "none";
        // A mistyped field inside the lesson fails the whole decode, instead of dropping just that
        // field.
        QTest::newRow("wrong shape inside") << Json{{"content", Json{{"sections", "A"}}}} << "none";
        // An empty lesson object still decodes, and every optional field stays absent.
        QTest::newRow("empty lesson") << Json{{"content", Json::object()}} << "-";
        QTest::newRow("one section")
            << Json{{"content", Json{{"sections", Json::array({Json{{"heading", "A"}, {"source_pages", "3-4"}}})}}}}
            << "A@3-4";
    }
    void decodedDraft()
    {
        QFETCH(Json, content);
        QFETCH(QString, expected);
        const std::optional<LessonContent> draft =
            CourseAgentSummaries::decodedDraft(artifact(QStringLiteral("lesson_draft"), content));
        // seen keeps "none" unless a draft decoded, so the three outcomes stay distinct strings.
        QString seen = QStringLiteral("none");
        if (draft) {
            QStringList headings;
            // A missing sections list is read as empty, which turns into "-" below.
            for (const LessonContent::Section &section :
                 draft->sections.value_or(std::vector<LessonContent::Section>{}))
                headings << section.heading.value_or(QString()) + u'@' + section.sourcePages.value_or(QString());
            seen = headings.isEmpty() ? QStringLiteral("-") : headings.join(u'|');
            // An object without sections must also leave objectives and assets absent, not filled
            // in with empty defaults.
            if (!draft->sections) {
                QVERIFY(!draft->objectives);
                QVERIFY(!draft->assets);
            }
        }
        QCOMPARE(seen, expected);
    }
};

// Entry point for the test binary. The moc include after it is needed because the class declares
// Q_OBJECT inside this source file.
ORVANE_TEST_GUILESS_MAIN(TestCourseAgentSummaries)
#include "tst_courseagentsummaries.moc"
