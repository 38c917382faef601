#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "common/AnimationClock.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "design/ActivitySpinner.h"
#include "design/Organic.h"
#include "design/OrganicProgressBar.h"
#include "design/PillButton.h"
#include "features/agent/CourseAgentConversation.h"
#include "features/agent/CourseAgentEventRow.h"
#include "features/agent/CourseAgentRunRecord.h"
#include "features/agent/CourseAgentStore.h"
#include "network/Session.h"
#include "support/OrvaneDate.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

AgentJob job(const QString &state, const QString &stage = QStringLiteral("lesson_write"), qint64 progress = 45)
{
    AgentJob job;
    job.id = QStringLiteral("j1");
    job.state = state;
    job.currentStage = stage;
    job.progress = progress;
    return job;
}

AgentEvent eventOf(const QString &id, const QString &type, JSONValue::Object data = {})
{
    return AgentEvent{id, 1, type, std::move(data), QStringLiteral("2026-12-14T08:05:00.000Z")};
}

// The event types, in order, that a list of events is written as: "m" for a chat message.
std::vector<AgentEvent> events(const QString &kinds)
{
    std::vector<AgentEvent> out;
    int n = 0;
    for (const QString &kind : kinds.split(u',', Qt::SkipEmptyParts))
        out.push_back(eventOf(QStringLiteral("e%1").arg(++n), kind == u"m" ? QStringLiteral("message") : kind));
    return out;
}

QStringList rowIds(const CourseAgentRunRecord &record)
{
    QStringList ids;
    for (CourseAgentEventRow *row : record.rows())
        ids << row->eventId();
    return ids;
}

// A card on its own, drawn from fixtures; the store only takes the reconnect.
struct Card
{
    CourseAgentStore store;
    CourseAgentRunRecord record{store};

    Card() { record.resize(600, 400); }
    bool visible(QWidget *widget) const { return widget->isVisibleTo(&record); }
};

} // namespace

class TestCourseAgentRunRecord : public SignedInServiceTest
{
    Q_OBJECT

    void setUpTest() override { ReduceMotion::setOn(false); }

private Q_SLOTS:
    // The header and bar follow the job: the stage's label, the percentage and a bar that turns
    // to the alarm colour only for a failed run.
    void header_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("stageText");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<double>("fraction");

        QTest::newRow("running") << "running"
                                 << "lesson_write" << 45 << "· 撰写课程正文"
                                 << "45%" << QColor(Organic::accent2) << 0.45;
        QTest::newRow("failed") << "failed"
                                << "parse" << 45 << "· 解析页面与素材"
                                << "45%" << QColor(Organic::accent) << 0.45;
        QTest::newRow("cancelled keeps the calm bar") << "cancelled"
                                                      << "parse" << 30 << "· 解析页面与素材"
                                                      << "30%" << QColor(Organic::accent2) << 0.3;
        QTest::newRow("unknown stage") << "running"
                                       << "mystery_step" << 10 << "· 处理中"
                                       << "10%" << QColor(Organic::accent2) << 0.1;
        QTest::newRow("nothing yet") << "queued"
                                     << "" << 0 << "· 处理中"
                                     << "0%" << QColor(Organic::accent2) << 0.0;
        QTest::newRow("done") << "succeeded"
                              << "publish" << 100 << "· 发布课程"
                              << "100%" << QColor(Organic::accent2) << 1.0;
    }

    void header()
    {
        QFETCH(QString, state);
        QFETCH(QString, stage);
        QFETCH(int, progress);
        QFETCH(QString, stageText);
        QFETCH(QString, percent);
        QFETCH(QColor, tint);
        QFETCH(double, fraction);

        AnimationClock animations;
        Card card;
        card.record.show();
        card.record.render(job(state, stage, progress), {}, false, std::nullopt);
        animations.settle();
        QCOMPARE(card.record.stageText()->text(), stageText);
        QCOMPARE(card.record.percentLabel()->text(), percent);
        QCOMPARE(card.record.progressBar()->value(), fraction);

        // What the bar draws: the tint from its leading edge over the fraction, the track after.
        OrganicProgressBar *bar = card.record.progressBar();
        const QImage drawn = bar->grab().toImage();
        const int middle = drawn.height() / 2;
        const auto at = [&](double share) { return drawn.pixelColor(int(share * (drawn.width() - 1)), middle); };
        if (fraction > 0.05)
            QCOMPARE(at(0.04), tint);
        if (fraction < 0.95)
            QCOMPARE(at(0.97), QColor(Organic::neutral200));
    }

    // What stands in for the rows: the empty-list text judges every event, chat messages included;
    // the spinner and the background hint show only while the job runs.
    void emptyListAndHint_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("emptyText"); // "": not shown
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("running, no events") << true << "" << CourseAgentRunRecord::readingText << QStringList();
        QTest::newRow("after the run, no events") << false << "" << CourseAgentRunRecord::noRecordText << QStringList();
        QTest::newRow("only chat messages") << false << "m,m"
                                            << "" << QStringList();
        QTest::newRow("messages are left out of the rows") << true << "run_created,m,stage_started,error"
                                                           << "" << QStringList{"e1", "e3", "e4"};
    }

    void emptyListAndHint()
    {
        QFETCH(bool, running);
        QFETCH(QString, kinds);
        QFETCH(QString, emptyText);
        QFETCH(QStringList, rows);

        Card card;
        card.record.render(job(running ? "running" : "succeeded"), events(kinds), running, std::nullopt);
        QCOMPARE(card.visible(card.record.emptyLabel()), !emptyText.isEmpty());
        if (!emptyText.isEmpty())
            QCOMPARE(card.record.emptyLabel()->text(), emptyText);
        QCOMPARE(card.visible(card.record.spinner()), running);
        QCOMPARE(card.visible(card.record.hintLabel()), running);
        QCOMPARE(rowIds(card.record), rows);
        QVERIFY(!card.visible(card.record.reconnectStrip()));
    }

    // The detail line is the event's "message" when it is a text or a number, written by the one
    // scalar rule; anything else gives no line.
    void detailLine_data()
    {
        QTest::addColumn<JSONValue::Object>("data");
        QTest::addColumn<std::optional<QString>>("detail");

        const auto with = [](JSONValue value) { return JSONValue::Object{{QStringLiteral("message"), value}}; };
        QTest::newRow("text") << with(QStringLiteral("第 3 页 <b>缺图</b>"))
                              << std::optional<QString>("第 3 页 <b>缺图</b>");
        QTest::newRow("integer") << with(3) << std::optional<QString>("3");
        QTest::newRow("fraction") << with(2.5) << std::optional<QString>("2.5");
        QTest::newRow("integral double") << with(2.0) << std::optional<QString>("2.0");
        QTest::newRow("huge double") << with(1e16) << std::optional<QString>("1e+16");
        QTest::newRow("true") << with(true) << std::optional<QString>();
        QTest::newRow("null") << with(JSONValue()) << std::optional<QString>();
        QTest::newRow("list") << with(JSONValue::Array{JSONValue(1)}) << std::optional<QString>();
        QTest::newRow("missing") << JSONValue::Object{{QStringLiteral("stage"), JSONValue("parse")}}
                                 << std::optional<QString>();
    }

    void detailLine()
    {
        QFETCH(JSONValue::Object, data);
        QFETCH(std::optional<QString>, detail);

        Card card;
        card.record.render(job("running"), {eventOf("e1", "stage_progress", data)}, true, std::nullopt);
        QCOMPARE(card.record.rows().size(), std::size_t(1));
        QLabel *line = card.record.rows().front()->detailLabel();
        QCOMPARE(line ? std::optional<QString>(line->text()) : std::nullopt, detail);
        if (line) // the service's text is never read as markup
            QCOMPARE(line->textFormat(), Qt::PlainText);
    }

    // Progress steps get the small mark, everything else the large symbol; only errors are in
    // the alarm colour.
    void rowSymbols()
    {
        Card card;
        card.record.render(job("running"), events("stage_started,stage_progress,stage_completed,error,run_created"),
                           true, std::nullopt);
        QList<qreal> sizes;
        QList<QColor> colours;
        for (CourseAgentEventRow *row : card.record.rows()) {
            sizes << row->symbolSize();
            colours << row->symbolColor();
        }
        QCOMPARE(sizes, (QList<qreal>{7, 7, 14, 14, 14}));
        const QColor sage = Organic::sage700;
        QCOMPARE(colours, (QList<QColor>{sage, sage, sage, Organic::accent700, sage}));
        QCOMPARE(card.record.rows().back()->titleLabel()->text(), QStringLiteral("运行已创建"));
        QCOMPARE(card.record.rows().back()->timeLabel()->text(),
                 OrvaneDate::time(QStringLiteral("2026-12-14T08:05:00.000Z")));
    }

    // A new event adds its row and leaves the drawn ones in place; the rows drawn with the card
    // stand still, a later one moves in to rest and then draws itself plainly. A new run's list
    // starts the rows afresh.
    void rowsAreAppended()
    {
        AnimationClock animations;
        Card card;
        std::vector<AgentEvent> list = events("run_created,stage_started");
        card.record.render(job("running"), list, true, std::nullopt);
        const std::vector<CourseAgentEventRow *> first = card.record.rows();
        for (CourseAgentEventRow *row : first) {
            QCOMPARE(row->entry(), 1.0);
            QVERIFY(!row->graphicsEffect());
        }

        list.push_back(eventOf("e3", "stage_progress"));
        list.push_back(eventOf("e4", "message"));
        card.record.render(job("running"), list, true, std::nullopt);
        QCOMPARE(rowIds(card.record), (QStringList{"e1", "e2", "e3"}));
        QCOMPARE(card.record.rows()[0], first[0]);
        QCOMPARE(card.record.rows()[1], first[1]);
        CourseAgentEventRow *added = card.record.rows()[2];
        QCOMPARE(added->entry(), 0.0);
        QVERIFY(added->graphicsEffect());
        animations.settle();
        QCOMPARE(added->entry(), 1.0);
        QVERIFY(!added->graphicsEffect());

        // The same list again changes nothing.
        card.record.render(job("running"), list, true, std::nullopt);
        QCOMPARE(card.record.rows()[2], added);

        card.record.render(job("queued"), {}, true, std::nullopt);
        QVERIFY(card.record.rows().empty());
        card.record.render(job("running"), events("run_created"), true, std::nullopt);
        QCOMPARE(rowIds(card.record), QStringList{"e1"});
    }

    void reduceMotionSkipsTheEntrance()
    {
        AnimationClock animations;
        ReduceMotion::setOn(true);
        Card card;
        card.record.render(job("running"), {}, true, std::nullopt);
        card.record.render(job("running"), events("run_created"), true, std::nullopt);
        QCOMPARE(card.record.rows().front()->entry(), 1.0);
        QVERIFY(!card.record.rows().front()->graphicsEffect());
        ReduceMotion::setOn(false);
    }

    // The strip carries the stream's failure; each press of "重连" raises the epoch by one.
    void strip()
    {
        Card card;
        card.record.render(job("running"), {}, true, QStringLiteral("实时连接已断开"));
        QVERIFY(card.visible(card.record.reconnectStrip()));
        QCOMPARE(card.record.streamErrorLabel()->text(), QStringLiteral("实时连接已断开"));
        QCOMPARE(card.record.reconnectButton()->title(), QStringLiteral("重连"));
        QCOMPARE(card.record.reconnectButton()->pillStyle(), PillButton::Style::Outline);
        card.record.reconnectButton()->click();
        QCOMPARE(card.store.streamEpoch(), 1);
        card.record.reconnectButton()->click();
        QCOMPARE(card.store.streamEpoch(), 2);
    }

    // In the pane against the service: a stream that fails until the store gives up shows the
    // strip; "重连" takes it away at once, raises the epoch by exactly one and the pane connects
    // again; the next failure brings the strip back and another press raises the epoch again.
    void reconnectThroughThePane()
    {
        const std::string eventsPath = "/api/v1/agent-jobs/job_pharm_ch5/events";
        const auto failConnections = [&] {
            service->fail("GET", eventsPath, 503, {.times = CourseAgentStore::reconnectAttempts + 1});
        };
        failConnections();
        ShellStore shell;
        ManualSleepClock clock(true); // the reconnect pauses end on their own
        CourseAgentConversation pane(
            QStringLiteral("lc_pharm_ch5"), std::nullopt, [] {}, shell, clock);
        pane.resize(1000, 800);
        pane.show();
        QTRY_VERIFY_WITH_TIMEOUT(pane.store().streamError().has_value(), 30000);
        auto *record = pane.findChild<CourseAgentRunRecord *>();
        QVERIFY(record);
        QVERIFY(record->reconnectStrip()->isVisibleTo(&pane));
        QCOMPARE(record->streamErrorLabel()->text(), *pane.store().streamError());
        const std::size_t connections = service->requestsTo(QString::fromStdString(eventsPath), "GET").size();
        const int epoch = pane.store().streamEpoch();

        failConnections();
        record->reconnectButton()->click();
        QVERIFY(!record->reconnectStrip()->isVisibleTo(&pane));
        QCOMPARE(pane.store().streamEpoch(), epoch + 1);
        QCOMPARE(pane.streamKey(), QStringLiteral("job_pharm_ch5-%1").arg(epoch + 1));
        QTRY_VERIFY_WITH_TIMEOUT(service->requestsTo(QString::fromStdString(eventsPath), "GET").size() > connections,
                                 30000);

        QTRY_VERIFY_WITH_TIMEOUT(record->reconnectStrip()->isVisibleTo(&pane), 30000);
        QCOMPARE(pane.store().streamEpoch(), epoch + 1);
        record->reconnectButton()->click();
        QCOMPARE(pane.store().streamEpoch(), epoch + 2);
        QVERIFY(!record->reconnectStrip()->isVisibleTo(&pane));
        service->clearFaults();
    }
};

ORVANE_TEST_MAIN(TestCourseAgentRunRecord)
#include "tst_courseagentrunrecord.moc"
