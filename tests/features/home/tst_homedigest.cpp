/*
 * Checks HomeDigest, which turns a decoded Dashboard and a HomeClock (an instant, a time zone and
 * a calendar) into display-ready values: the summary line, timeline rows, the count of deadlines
 * this week, seven week bars, mastery percentages, and the Moodle sync texts and flags. Each test
 * builds a dashboard from a minimal base plus a merge patch and digests it against one fixed
 * Shanghai clock. That keeps 'today', clock times and relative ages repeatable. Table-driven tests
 * pair a patch with the exact strings or numbers the digest must produce, and no widgets are made.
 */
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/home/HomeDigest.h"

#include <QTest>

namespace {

// 08:00 on a Monday in Shanghai.
const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-14T00:00:00Z"), Qt::ISODate);

// At 00:00Z the local time in Shanghai is 08:00, so the local day runs from 16:00Z before to
// 16:00Z after, and UTC due times read eight hours later: 10:00Z shows as 18:00.
HomeClock shanghai()
{
    return {now, QTimeZone("Asia/Shanghai"), QCalendar()};
}

// The least a dashboard carries, with `patch` merged over it (JSON merge patch, single quotes).
Dashboard dashboard(const QByteArray &patch = "{}")
{
    Json base = fixture("{'stats':{'courses':0,'reviews_due':0,'deadlines_open':0},'courses':[],'deadlines':[]}");
    base.merge_patch(fixture(patch.constData()));
    return decodeJson<Dashboard>(base);
}

// Digests a patched dashboard against the fixed clock.
HomeDigest digest(const QByteArray &patch)
{
    return HomeDigest(dashboard(patch), shanghai());
}

} // namespace

class TestHomeDigest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The wording depends on which of lesson, review cards and deadlines are present. In the
    // second row the base's deadlines_open stays 0, yet the two open rows give a count of 2. The
    // nearer one, listed second, supplies the time: 01:30Z is 09:30 local. With no rows,
    // stats.deadlines_open is used instead.
    void summaryLine_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("summary");
        const QByteArray lesson = "'next_lesson':{'id':'l1','course_id':'c1','title':'半衰期'}";
        QTest::newRow("empty") << QByteArray("{}") << QStringLiteral("今天没有安排，去课程里挑一节开始吧。");
        QTest::newRow("lesson, cards, two deadlines, the nearer today")
            << "{" + lesson +
                   ",'stats':{'reviews_due':3},'deadlines':["
                   "{'id':'d2','title':'B','personal_state':'open','due_at':'2026-12-15T02:00:00Z'},"
                   "{'id':'d1','title':'A','personal_state':'open','due_at':'2026-12-14T01:30:00Z'}]}"
            << QStringLiteral("今天 1 节课、3 张复习卡，还有 2 个 Deadline（最近 09:30）。");
        QTest::newRow("lesson and cards")
            << "{" + lesson + ",'stats':{'reviews_due':3}}" << QStringLiteral("今天 1 节课，还有 3 张复习卡。");
        QTest::newRow("one deadline today")
            << QByteArray("{'stats':{'deadlines_open':1},'deadlines':["
                          "{'id':'d1','title':'A','personal_state':'open','due_at':'2026-12-14T10:00:00Z'}]}")
            << QStringLiteral("今天有 1 个 Deadline 在 18:00。");
        QTest::newRow("the service's count without rows")
            << QByteArray("{'stats':{'deadlines_open':4}}") << QStringLiteral("今天有 4 个 Deadline。");
        // A deadline due 23:00Z the day before is 07:00 local today, already passed at 08:00, and
        // the other falls tomorrow; both are counted but neither gives a time.
        QTest::newRow("passed today and tomorrow: no time")
            << QByteArray("{'deadlines':["
                          "{'id':'d1','title':'A','personal_state':'open','due_at':'2026-12-13T23:00:00Z'},"
                          "{'id':'d2','title':'B','personal_state':'open','due_at':'2026-12-15T01:00:00Z'}]}")
            << QStringLiteral("今天有 2 个 Deadline。");
        // A completed state or an official 'submitted' status removes a deadline entirely, so the
        // summary falls back to the empty-day sentence.
        QTest::newRow("completed and submitted count nowhere")
            << QByteArray("{'deadlines':["
                          "{'id':'d1','title':'A','personal_state':'completed','due_at':'2026-12-14T02:00:00Z'},"
                          "{'id':'d2','title':'B','personal_state':'open','official_status':'submitted',"
                          "'due_at':'2026-12-14T03:00:00Z'}]}")
            << QStringLiteral("今天没有安排，去课程里挑一节开始吧。");
    }

    void summaryLine()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, summary);
        QCOMPARE(digest(patch).summaryLine, summary);
    }

    // Closed deadlines are left out of the timeline and the weekly count alike, not only the
    // summary.
    void closedDeadlinesShowNowhere()
    {
        const HomeDigest d =
            digest("{'deadlines':["
                   "{'id':'d1','title':'A','personal_state':'completed','due_at':'2026-12-14T02:00:00Z'},"
                   "{'id':'d2','title':'B','personal_state':'open','official_status':'submitted',"
                   "'due_at':'2026-12-14T03:00:00Z'}]}");
        QVERIFY(d.timeline.empty());
        QCOMPARE(d.deadlinesThisWeek, qint64(0));
    }

    // The week window runs from the start of today in local time to now plus 604800 seconds, both
    // ends included. At 16:00:00Z before now the local day starts, so that time counts and
    // 15:59:59Z does not, and one second past seven days is out. An unparseable date is not
    // counted.
    void weekWindow_data()
    {
        QTest::addColumn<QString>("dueAt");
        QTest::addColumn<qint64>("counted");
        QTest::newRow("now + 604800 s") << QStringLiteral("2026-12-21T00:00:00Z") << qint64(1);
        QTest::newRow("one second later") << QStringLiteral("2026-12-21T00:00:01Z") << qint64(0);
        QTest::newRow("earlier today, passed") << QStringLiteral("2026-12-13T16:00:00Z") << qint64(1);
        QTest::newRow("yesterday") << QStringLiteral("2026-12-13T15:59:59Z") << qint64(0);
        QTest::newRow("no date") << QStringLiteral("soon") << qint64(0);
    }

    void weekWindow()
    {
        QFETCH(QString, dueAt);
        QFETCH(qint64, counted);
        Json patch = fixture("{'deadlines':[{'id':'d1','title':'A','personal_state':'open'}]}");
        patch["deadlines"][0]["due_at"] = dueAt.toStdString();
        QCOMPARE(digest(QByteArray::fromStdString(jsonText(patch))).deadlinesThisWeek, counted);
    }

    // Expected rows: the lesson with its course name and progress, then reviews at 3 cards times 2
    // minutes, then one row per open deadline in the fixture's order, so the passed d3 comes after
    // d1 and d2. A same-day due time shows as local HH:mm, a later day as a month and day, and a
    // missing date as a placeholder. d2's course_name does not appear in its detail. lab_report is
    // translated, final_exam keeps its words with the underscore turned to a space, quiz is
    // capitalised, and the passed d3 gets an overdue note after its course name.
    void timelineRows()
    {
        const HomeDigest d = digest(
            "{'next_lesson':{'id':'l1','course_id':'c1','title':'半衰期','progress':40,'course_name':'药代动力学'},"
            "'stats':{'reviews_due':3},'deadlines':["
            "{'id':'d1','title':'报告','personal_state':'open','kind':'lab_report','course_code':'PHA201',"
            "'due_at':'2026-12-14T10:00:00Z'},"
            "{'id':'d2','title':'期末','personal_state':'open','kind':'final_exam','course_code':'',"
            "'course_name':'不显示','due_at':'2026-12-16T01:00:00Z'},"
            "{'id':'d3','title':'过期','personal_state':'open','kind':'','course_name':'药理学',"
            "'due_at':'2026-12-13T23:00:00Z'},"
            "{'id':'d4','title':'待定','personal_state':'open','kind':'quiz'}]}");
        const std::vector<HomeTimelineRow> expected{
            {"lesson-l1", "继续", "上课", "半衰期", "药代动力学 · 已完成 40%", HomeTimelineRow::Lesson{"l1"}},
            {"review", "今天", "复习", "3 张卡片到期", "约 6 分钟", HomeTimelineRow::Review{}},
            {"deadline-d1", "18:00", "Deadline", "报告", "PHA201 · 实验报告", HomeTimelineRow::Deadlines{}},
            {"deadline-d2", "12 月 16 日", "Deadline", "期末", "final exam", HomeTimelineRow::Deadlines{}},
            {"deadline-d3", "07:00", "Deadline", "过期", "药理学 · 已逾期", HomeTimelineRow::Deadlines{}},
            {"deadline-d4", "待定", "Deadline", "待定", "Quiz", HomeTimelineRow::Deadlines{}},
        };
        QCOMPARE(d.timeline.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(d.timeline[i] == expected[i],
                     qPrintable(d.timeline[i].id + QStringLiteral(": ") + d.timeline[i].time + QStringLiteral(" | ") +
                                d.timeline[i].detail));
    }

    // With no course name or progress, the lesson detail keeps only the progress text, at 0.
    void lessonWithoutCourseOrProgress()
    {
        const HomeDigest d = digest("{'next_lesson':{'id':'l1','course_id':'c1','title':'T'}}");
        QCOMPARE(d.timeline.front().detail, QStringLiteral("已完成 0%"));
    }

    // Heights scale attempts against the week's largest, which reaches 74, with 6 as the floor: 5
    // of 10 gives 74 × 0.5 = 37, and 0 gives 6. With no attempts at all, every bar gets the floor.
    // Only the first seven days become bars, yet the eighth day's 20 attempts still set the scale,
    // so the first day's 10 reach only 37.
    void bars_data()
    {
        QTest::addColumn<QByteArray>("days");
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QStringList>("labels");
        const auto day = [](const char *date, const char *label, int attempts) {
            return QByteArray("{'date':'") + date + "','label':'" + label +
                   "','attempts':" + QByteArray::number(attempts) + ",'correct':0,'is_today':false}";
        };
        QTest::newRow("0, 5, 10") << "[" + day("a", "一", 0) + "," + day("b", "二", 5) + "," + day("c", "三", 10) + "]"
                                  << QList<double>{6, 37, 74, 6, 6, 6, 6}
                                  << QStringList{"一", "二", "三", "四", "五", "六", "日"};
        QTest::newRow("no attempts") << "[" + day("a", "一", 0) + "," + day("b", "二", 0) + "]"
                                     << QList<double>{6, 6, 6, 6, 6, 6, 6}
                                     << QStringList{"一", "二", "三", "四", "五", "六", "日"};
        QTest::newRow("an eighth day sets the tallest")
            << "[" + day("a", "一", 10) + "," + day("b", "二", 0) + "," + day("c", "三", 0) + "," + day("d", "四", 0) +
                   "," + day("e", "五", 0) + "," + day("f", "六", 0) + "," + day("g", "日", 0) + "," +
                   day("h", "一", 20) + "]"
            << QList<double>{37, 6, 6, 6, 6, 6, 6} << QStringList{"一", "二", "三", "四", "五", "六", "日"};
    }

    void bars()
    {
        QFETCH(QByteArray, days);
        QFETCH(QList<double>, heights);
        QFETCH(QStringList, labels);
        // A summary of only spaces counts as none and falls back to the default sentence.
        const HomeDigest d = digest("{'week':{'summary':'  ','days':" + days + "}}");
        QCOMPARE(d.bars.size(), std::size_t(7));
        QList<double> gotHeights;
        QStringList gotLabels;
        for (const HomeWeekBar &bar : d.bars) {
            gotHeights << bar.height;
            gotLabels << bar.label;
        }
        QCOMPARE(gotHeights, heights);
        QCOMPARE(gotLabels, labels);
        QCOMPARE(d.weekSummary, QStringLiteral("还没有复习记录，先从一节课开始吧。"));
    }

    // Without week data the seven bars are placeholders with ids day-0 to day-6 and the fixed
    // weekday labels.
    void placeholderBars()
    {
        const HomeDigest d = digest("{}");
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(d.bars[std::size_t(i)].id, QStringLiteral("day-%1").arg(i));
            QCOMPARE(d.bars[std::size_t(i)].label, HomeDigest::weekdayLabels[std::size_t(i)]);
        }
    }

    // Each course is rounded from mastered / total × 100. 1/3 gives 33, 2/3 gives 67, 1/8 is 12.5
    // and gives 13, and a total of 0 gives 0 whatever is mastered. The overall percent is clamped
    // to 0..100, and the summary is trimmed of spaces and the newline.
    void mastery()
    {
        const HomeDigest d =
            digest("{'stats':{'mastery_pct':130},'week':{'summary':' 本周不错 \\n','days':[],'courses':["
                   "{'id':'a','name':'A','total_points':3,'mastered_points':1},"
                   "{'id':'b','name':'B','total_points':3,'mastered_points':2},"
                   "{'id':'c','name':'C','total_points':8,'mastered_points':1},"
                   "{'id':'d','name':'D','total_points':0,'mastered_points':5}]}}");
        const std::map<QString, qint64> expected{{"a", 33}, {"b", 67}, {"c", 13}, {"d", 0}};
        QVERIFY(d.masteryByCourse == expected);
        QCOMPARE(d.masteryPct, qint64(100));
        QCOMPARE(d.weekSummary, QStringLiteral("本周不错"));
        QCOMPARE(digest("{'stats':{'mastery_pct':-5}}").masteryPct, qint64(0));
    }

    // A null message column means the digest must have no message at all, not an empty one. While
    // running, the title adds the progress when there is one, and the detail is the job's message
    // when it has one; the second row, with none, shows the pending courseware count instead. A
    // queued job's empty message counts as none. After a failure the detail is the age of the last
    // sync, 23:00Z against 00:00Z being one hour, and the job's message is kept. An unparseable
    // sync time still reads as just synced, with the pending count taken from stats.
    void moodle_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("message"); // null: none
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<bool>("failed");
        QTest::newRow("running at 42")
            << QByteArray("{'moodle':{'job':{'state':'running','progress':42,'message':'正在同步 2/6 门课程'}}}")
            << QStringLiteral("正在同步 Moodle · 42%") << QStringLiteral("正在同步 2/6 门课程")
            << QStringLiteral("正在同步 2/6 门课程") << true << false;
        QTest::newRow("running, no progress, pending")
            << QByteArray("{'moodle':{'pending_courseware':2,'job':{'state':'running'}}}")
            << QStringLiteral("正在同步 Moodle") << QStringLiteral("正在拉取 Teaching 课件 · 2 份新课件待创建")
            << QString() << true << false;
        QTest::newRow("queued") << QByteArray("{'moodle':{'job':{'state':'queued','message':''}}}")
                                << QStringLiteral("正在同步 Moodle") << QStringLiteral("同步任务已排队") << QString()
                                << true << false;
        QTest::newRow("failed") << QByteArray("{'moodle':{'last_synced_at':'2026-12-13T23:00:00Z',"
                                              "'job':{'state':'failed','message':'凭据失效'}}}")
                                << QStringLiteral("同步失败，请重试") << QStringLiteral("1 小时前")
                                << QStringLiteral("凭据失效") << false << true;
        QTest::newRow("synced, stats' pending")
            << QByteArray("{'stats':{'pending_courseware':1},'moodle':{'last_synced_at':'not a date'}}")
            << QStringLiteral("Moodle 已同步") << QStringLiteral("刚刚 · 1 份新课件待创建") << QString() << false
            << false;
        QTest::newRow("never synced") << QByteArray("{}") << QStringLiteral("Moodle 尚未同步")
                                      << QStringLiteral("点一下开始第一次同步") << QString() << false << false;
    }

    void moodle()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, message);
        QFETCH(bool, syncing);
        QFETCH(bool, failed);
        const HomeDigest d = digest(patch);
        QCOMPARE(d.moodleTitle, title);
        QCOMPARE(d.moodleDetail, detail);
        // has_value and the string are compared separately so that an empty message and no message
        // are told apart.
        QCOMPARE(d.moodleMessage.has_value(), !message.isNull());
        QCOMPARE(d.moodleMessage.value_or(QString()), message);
        QCOMPARE(d.moodleSyncing, syncing);
        QCOMPARE(d.moodleFailed, failed);
    }

    // Counts at the top of what the service's integers hold neither wrap nor stop the digest.
    void hugeCounts()
    {
        const HomeDigest d =
            digest("{'stats':{'reviews_due':9223372036854775807,'deadlines_open':9223372036854775807},"
                   "'week':{'summary':'','days':[{'date':'a','label':'一','attempts':9223372036854775807,"
                   "'correct':0,'is_today':true}],'courses':["
                   "{'id':'a','name':'A','total_points':1,'mastered_points':9223372036854775807}]}}");
        // Two minutes per card at the largest 64-bit count is 18446744073709551614, which is above
        // the signed 64-bit maximum, so the minutes must neither wrap nor turn negative.
        QCOMPARE(d.timeline.front().detail, QStringLiteral("约 18446744073709551614 分钟"));
        QCOMPARE(d.summaryLine,
                 QStringLiteral("今天 9223372036854775807 张复习卡，还有 9223372036854775807 个 Deadline。"));
        // A single day at the largest count is the week's maximum, so it gets the full 74.
        QCOMPARE(d.bars.front().height, 74.0);
        // A mastered count far above the total must still give a positive mastery rather than
        // wrapping negative.
        QVERIFY(d.masteryByCourse.at("a") > 0);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestHomeDigest)
#include "tst_homedigest.moc"
