/*
 * Checks the text and filter rules behind the course pages with no service or widgets. The rules
 * covered are filtering and search over a fixed sample list, the tone positions CourseToneRegistry
 * remembers, CourseGridCard's badge, meta and sync texts, and CourseAgentCopy's status, stage and
 * retry copy. Each _data slot lists cases as rows. Its paired slot decodes or builds the input
 * from those rows and compares what the static calls return.
 */
#include "app/CourseAgentCopy.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/courses/CourseGridCard.h"
#include "features/courses/CourseListFilter.h"
#include "features/courses/CourseToneRegistry.h"

#include <QTest>

namespace {

// Decodes the single-quoted JSON the tests write. The optional is dereferenced unchecked, so every
// sample passed here must decode.
Course course(const char *json)
{
    return *tryDecode<Course>(json);
}

// Keeps the order of the courses given, so filter rows check both which courses pass and the order
// they stay in.
QStringList idsOf(const std::vector<Course> &courses)
{
    QStringList ids;
    for (const Course &c : courses)
        ids << c.id;
    return ids;
}

// The courses the filter table runs on: progress, pending courseware and where a word sits.
std::vector<Course> sampleList()
{
    // p99 sits just under 100 and has 'Kinetics' only in its term. p100 is exactly 100 with
    // pending 0, and p120 is above 100 with pending 3. p0 holds 'kine' only in its code XKINE9 and
    // 'kinetics' only in its description.
    return {course("{'id':'p99','name':'药理学','code':'PHAR301','progress':99,'term':'Kinetics'}"),
            course("{'id':'p100','name':'Pharmaceutics','code':'PH-303','progress':100,'pending_count':0}"),
            course("{'id':'p120','name':'生物化学','code':'BIOC-201','progress':120,'pending_count':3}"),
            course("{'id':'p0','name':'药物分析','code':'XKINE9','progress':0,'description':'kinetics'}")};
}

} // namespace

class TestCourseTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows give a filter's raw value, the search text and the ids expected, in the sample's order.
    void filterApply_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("all") << "all"
                             << "" << QStringList{"p99", "p100", "p120", "p0"};
        // Progress below 100 counts as active: p99 and p0, with p99 at the edge.
        QTest::newRow("active: below 100") << "active"
                                           << "" << QStringList{"p99", "p0"};
        // Progress of 120 still counts as done, so done means 100 or more.
        QTest::newRow("done: 100 and above") << "done"
                                             << "" << QStringList{"p100", "p120"};
        QTest::newRow("fresh: pending absent or 0 is not fresh") << "fresh"
                                                                 << "" << QStringList{"p120"};
        // Spaces and tabs are trimmed to give "PhAr", matched in any case. p99 matches through its
        // code PHAR301 and p100 through its name Pharmaceutics.
        QTest::newRow("search trimmed of spaces and tabs, any case") << "all"
                                                                     << " \t PhAr\t " << QStringList{"p99", "p100"};
        QTest::newRow("search inside the code") << "all"
                                                << "kine" << QStringList{"p0"};
        // "kinetics" appears only in p99's term and p0's description, and XKINE9 does not contain
        // it, so nothing matches.
        QTest::newRow("term and description are not searched") << "all"
                                                               << "kinetics" << QStringList{};
        // A search that trims to nothing narrows nothing, so the done filter alone decides.
        QTest::newRow("blanks only search nothing away") << "done"
                                                         << " \t " << QStringList{"p100", "p120"};
        // 药 appears in the names of p99 and p0, and both are also below 100.
        QTest::newRow("search and filter together") << "active"
                                                    << "药" << QStringList{"p99", "p0"};
        // The trailing newline is kept, so "pharm\n" matches no name or code.
        QTest::newRow("a line break is not trimmed") << "all"
                                                     << "pharm\n"
                                                     << QStringList{};
    }

    // Each row's raw filter name must parse, or the row fails before apply runs.
    void filterApply()
    {
        QFETCH(QString, filter);
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        const auto chosen = CourseListFilters::fromRawValue(filter);
        QVERIFY(chosen);
        QCOMPARE(idsOf(CourseListFilters::apply(*chosen, sampleList(), search)), ids);
    }

    // Each case must round-trip through its raw value. Raw values match case-sensitively, so "All"
    // is refused, and "pending" names no filter.
    void filterRawValues()
    {
        for (CourseListFilter filter : CourseListFilters::allCases)
            QCOMPARE(CourseListFilters::fromRawValue(CourseListFilters::rawValue(filter)), filter);
        QVERIFY(!CourseListFilters::fromRawValue(QStringLiteral("All")));
        QVERIFY(!CourseListFilters::fromRawValue(QStringLiteral("pending")));
    }

    // A repeated id keeps its last position, a course that left the list keeps its old one, and
    // an id never listed takes its hashed tone.
    void toneRegistry()
    {
        // t-a is listed at 0 and again at 2, so it keeps 2. t-b takes 1, t-c 3, t-d 4 and t-e 5.
        // The registry is reached through static calls, so these positions carry into the calls
        // below.
        CourseToneRegistry::remember({course("{'id':'t-a','name':'a','code':'a','progress':0}"),
                                      course("{'id':'t-b','name':'b','code':'b','progress':0}"),
                                      course("{'id':'t-a','name':'a','code':'a','progress':0}"),
                                      course("{'id':'t-c','name':'c','code':'c','progress':0}"),
                                      course("{'id':'t-d','name':'d','code':'d','progress':0}"),
                                      course("{'id':'t-e','name':'e','code':'e','progress':0}")});
        QCOMPARE(CourseToneRegistry::position(QStringLiteral("t-a")), qint64(2));
        QCOMPARE(CourseToneRegistry::tone(QStringLiteral("t-a")), SubjectTone::at(2));
        // A course's tone is SubjectTone::at of its position, here 5.
        QCOMPARE(CourseToneRegistry::tone(QStringLiteral("t-e")), SubjectTone::at(5)); // wraps round the palette
        // A second list holding only t-c moves t-c to position 0.
        CourseToneRegistry::remember({course("{'id':'t-c','name':'c','code':'c','progress':0}")});
        QCOMPARE(CourseToneRegistry::tone(QStringLiteral("t-c")), SubjectTone::at(0));
        // t-b is absent from the newer list and keeps the position 1 it had.
        QCOMPARE(CourseToneRegistry::tone(QStringLiteral("t-b")), SubjectTone::at(1)); // left the list
        // An id never remembered has no position, and its tone falls back to SubjectTone::forId.
        QVERIFY(!CourseToneRegistry::position(QStringLiteral("never-listed")));
        QCOMPARE(CourseToneRegistry::tone(QStringLiteral("never-listed")),
                 SubjectTone::forId(QStringLiteral("never-listed")));
    }

    // Tones are stored as int so the rows can hold Tag::Tone values. Each json value goes through
    // course() in cardTexts.
    void cardTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("sync");
        QTest::addColumn<int>("tone");
        const int accent = int(Tag::Tone::Accent);
        const int neutral = int(Tag::Tone::Neutral);
        // Pending courseware names the badge even at progress 100. A course with no lessons reads
        // "0 节课", and one with no sync fields reads 尚未同步 in the neutral tone.
        QTest::newRow("new courseware also at progress 100")
            << jq("{'id':'c','name':'n','code':'k','progress':100,'pending_count':3}") << "3 份新课件"
            << "0 节课"
            << "尚未同步" << neutral;
        // The term and the lesson count are joined with " · ".
        QTest::newRow("done") << jq("{'id':'c','name':'n','code':'k','progress':100,'pending_count':0,'term':'2024 "
                                    "春','lessons_count':12}")
                              << "已完成"
                              << "2024 春 · 12 节课"
                              << "尚未同步" << neutral;
        QTest::newRow("under way at 99") << jq("{'id':'c','name':'n','code':'k','progress':99,'sync_status':'running'}")
                                         << "进行中"
                                         << "0 节课"
                                         << "正在同步" << accent;
        // An explicit lessons_count of 0 wins over the one listed lesson. An empty term still
        // brings the " · " separator, and the status queued reads as syncing.
        QTest::newRow("lessons_count 0 beats lessons")
            << jq("{'id':'c','name':'n','code':'k','progress':0,'lessons_count':0,'term':'',"
                  "'lessons':[{'id':'l','course_id':'c','title':'t'}],'sync_status':'queued'}")
            << "进行中"
            << " · 0 节课"
            << "正在同步" << accent;
        // Without lessons_count, the listed lessons are counted, giving 1.
        QTest::newRow("lessons counted without lessons_count")
            << jq("{'id':'c','name':'n','code':'k','progress':0,'lessons':[{'id':'l','course_id':'c','title':'t'}],"
                  "'sync_status':'syncing'}")
            << "进行中"
            << "1 节课"
            << "正在同步" << accent;
        // Status names match case-sensitively, so 'Healthy' falls to the sync-failure text.
        QTest::newRow("Healthy is not healthy")
            << jq("{'id':'c','name':'n','code':'k','progress':0,'sync_status':'Healthy'}") << "进行中"
            << "0 节课"
            << "同步异常 · 重试" << accent;
        QTest::newRow("failed sync") << jq("{'id':'c','name':'n','code':'k','progress':0,'sync_status':'failed'}")
                                     << "进行中"
                                     << "0 节课"
                                     << "同步异常 · 重试" << accent;
    }

    // sync returns a pair of the text and its tone, and the tone is compared as int.
    void cardTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, badge);
        QFETCH(QString, meta);
        QFETCH(QString, sync);
        QFETCH(int, tone);
        const Course c = course(json.constData());
        QCOMPARE(CourseGridCard::badgeText(c), badge);
        QCOMPARE(CourseGridCard::metaLine(c), meta);
        QCOMPARE(CourseGridCard::sync(c).first, sync);
        QCOMPARE(int(CourseGridCard::sync(c).second), tone);
    }

    void syncedTagNamesTheTime()
    {
        // Computed from the current UTC time, so the stamp is three hours old when the test runs.
        const QString recent = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600).toString(Qt::ISODate);
        const Course c =
            course(QByteArray("{'id':'c','name':'n','code':'k','progress':0,'last_sync_at':'" + recent.toUtf8() + "'}")
                       .constData());
        QCOMPARE(CourseGridCard::sync(c).first, QStringLiteral("已同步 3 小时前"));
        QCOMPARE(CourseGridCard::sync(c).second, Tag::Tone::Sage);
    }

    void agentStatus_data()
    {
        QTest::addColumn<QString>("state"); // "<none>": absent
        QTest::addColumn<bool>("published");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("tone");
        QTest::newRow("queued") << "queued" << false << "排队中" << int(Tag::Tone::Accent);
        QTest::newRow("cancel_requested") << "cancel_requested" << true << "正在停止" << int(Tag::Tone::Accent);
        QTest::newRow("awaiting_approval") << "awaiting_approval" << false << "待确认" << int(Tag::Tone::Accent);
        // succeeded reads 已发布 even when unpublished.
        QTest::newRow("succeeded, not published") << "succeeded" << false << "已发布" << int(Tag::Tone::Sage);
        // failed reads 可重试 even when published.
        QTest::newRow("failed, published") << "failed" << true << "可重试" << int(Tag::Tone::Danger);
        QTest::newRow("cancelled") << "cancelled" << false << "已停止" << int(Tag::Tone::Danger);
        // States match exactly, so "Running" is unknown, and an unknown state that is published
        // reads 已发布 in the Sage tone.
        QTest::newRow("unknown state, published") << "Running" << true << "已发布" << int(Tag::Tone::Sage);
        // Spaces are not trimmed, so " running " is unknown too, and unpublished it reads 待生成.
        QTest::newRow("unknown state") << " running " << false << "待生成" << int(Tag::Tone::Neutral);
        QTest::newRow("no state") << "<none>" << false << "待生成" << int(Tag::Tone::Neutral);
    }

    void agentStatus()
    {
        QFETCH(QString, state);
        QFETCH(bool, published);
        QFETCH(QString, label);
        QFETCH(int, tone);
        const std::optional<QString> given = state == QStringLiteral("<none>") ? std::nullopt : std::optional(state);
        QCOMPARE(CourseAgentCopy::statusLabel(given, published), label);
        QCOMPARE(int(CourseAgentCopy::statusTone(given, published)), tone);
    }

    // Only exact stage keys get a label. Empty, differently cased or hyphenated stages fall back
    // to 处理中.
    void agentStage_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("label");
        QTest::newRow("lesson_write") << "lesson_write"
                                      << "撰写课程正文";
        QTest::newRow("publish") << "publish"
                                 << "发布课程";
        QTest::newRow("empty") << ""
                               << "处理中";
        QTest::newRow("other case") << "Lesson_Write"
                                    << "处理中";
        QTest::newRow("hyphen") << "lesson-write"
                                << "处理中";
    }

    void agentStage()
    {
        QFETCH(QString, stage);
        QFETCH(QString, label);
        QCOMPARE(CourseAgentCopy::stageLabel(stage), label);
    }

    // Each detail is built from pieces: a reason sentence, the kept sentence, the rules sentence
    // picked by standard, then the checkpoint sentence.
    void agentRetry_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("code"); // "<none>": absent
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("button");
        const QString unfinished = QStringLiteral("课程尚未全部生成，已有内容已保存");
        const QString kept = QStringLiteral("已验证的片段和原始要求已保存。");
        const QString standardRules = QStringLiteral("重新生成将使用最新通用规范。");
        const QString ownRules = QStringLiteral("重新生成会保留你的定制要求。");
        const QString checkpoint = QStringLiteral("仅兼容当前规范的检查点会被复用。");
        const QString model = QStringLiteral(
            "模型接口多次返回异常，自动重试后仍未成功。已完成的片段已保存，继续时只补生成未完成的部分。");
        const QString repaired =
            QStringLiteral("停止原因已修复，修复后的章节已保存；继续时只生成剩余章节，不重写已有内容。"
                           "原始要求保持不变，无需重新提交。");
        // With no code, the reason is the generic 生成暂时停止。
        QTest::newRow("no code") << "failed" << true << "<none>" << unfinished
                                 << QStringLiteral("生成暂时停止。") + kept + standardRules + checkpoint << "继续生成";
        // A code ending in "_timeout" gives the model-failure reason. standard false picks
        // ownRules.
        QTest::newRow("timeout suffix") << "failed" << false << "gateway_x_timeout" << unfinished
                                        << model + kept + ownRules + checkpoint << "继续生成";
        QTest::newRow("no model provider") << "failed" << true << "model_providers_unavailable" << unfinished
                                           << model + kept + standardRules + checkpoint << "继续生成";
        // Only the part before ":" picks the quality-gate reason.
        QTest::newRow("quality gate and what follows")
            << "failed" << false << "course_quality_gate_failed:coverage" << unfinished
            << QStringLiteral("部分内容未通过旧版质检。重试将使用不额外调用 AI 审核的新流程。") + kept + ownRules +
                   checkpoint
            << "继续生成";
        // A longer code than a known one is not matched, so the reason stays generic.
        QTest::newRow("credits need the whole code")
            << "failed" << true << "course_credits_exhausted_v2" << unfinished
            << QStringLiteral("生成暂时停止。") + kept + standardRules + checkpoint << "继续生成";
        // The bilingual reason wins over the structure reason it is suffixed to.
        QTest::newRow("bilingual wins over structure")
            << "failed" << true << "course_structure_invalid:heading_or_quiz_not_bilingual" << unfinished
            << QStringLiteral("正文已保存，之前仅因标题或 Quiz 缺少译文而暂停。新版将单独补译，不再因此重写课程。") +
                   kept + standardRules + checkpoint
            << "继续生成";
        // Cancelled ignores the code: it gets its own title and reason, no kept sentence, and the
        // button 重新生成.
        QTest::newRow("cancelled ignores the code")
            << "cancelled" << true << "course_credits_exhausted"
            << "本次生成已取消" << QStringLiteral("运行记录和原始要求已保留。") + standardRules + checkpoint
            << "重新生成";
        // course_checkpoint_repaired replaces the whole detail in either state. Only the title and
        // button follow the state.
        QTest::newRow("repaired checkpoint, failed") << "failed" << true << "course_checkpoint_repaired"
                                                     << "已修复，可以继续剩余章节" << repaired << "继续生成";
        QTest::newRow("repaired checkpoint, cancelled") << "cancelled" << false << "course_checkpoint_repaired"
                                                        << "本次生成已取消" << repaired << "重新生成";
    }

    void agentRetry()
    {
        QFETCH(QString, state);
        QFETCH(bool, standard);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, button);
        const std::optional<QString> given = code == QStringLiteral("<none>") ? std::nullopt : std::optional(code);
        const CourseAgentCopy::RetryCopy copy = CourseAgentCopy::retryCopy(state, standard, given);
        QCOMPARE(copy.title, title);
        QCOMPARE(copy.detail, detail);
        QCOMPARE(copy.button, button);
    }
};

ORVANE_TEST_MAIN(TestCourseTexts)
#include "tst_coursetexts.moc"
