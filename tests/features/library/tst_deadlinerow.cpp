/*
 * Checks how a deadline record becomes what a library deadline row shows: the due-time label
 * relative to a fixed local noon, the overdue flag recomputed when the personal state changes, the
 * row's tag, symbol, button, meta line and Moodle link, the kind labels, plain-text rendering and
 * the dimmed busy state. Fixtures are decoded from single-quoted JSON text, and each data-driven
 * slot pairs a `_data` table with a slot that fetches its columns. Every time-dependent check
 * passes localNoon explicitly instead of reading the clock. The labels still follow the system's
 * local clock, so the expected strings hold only under the Shanghai time zone named below.
 */
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "design/PillButton.h"
#include "design/Tag.h"
#include "features/library/DeadlineDue.h"
#include "features/library/DeadlineRow.h"
#include "features/library/DeadlinesStore.h"
#include "model/JsonCoding.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>

#include <optional>

namespace {

// 12:00 on 10 March in Shanghai, where these tests run (TZ=Asia/Shanghai).
const QDateTime localNoon = QDateTime::fromString(QStringLiteral("2026-03-10T04:00:00Z"), Qt::ISODate);

// Stops the whole run with qFatal when a fixture does not decode, so a broken fixture is reported
// as such rather than as a wrong field further on.
Deadline deadlineFrom(const char *text)
{
    const std::optional<Deadline> decoded = tryDecode<Deadline>(text);
    if (!decoded)
        qFatal("fixture does not decode: %s", text);
    return *decoded;
}

QString textOf(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("<none>"));
}

} // namespace

class TestDeadlineRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Worked cases: 15:59Z is 23:59 at UTC+8, the same local day as localNoon, hence "今天 23:59".
    // 16:30Z is 00:30 on the 11th locally, hence "明天". Days further off show the month and day.
    // Input with no time of day, unreadable input, an empty string or a missing value all fall
    // back to "时间待定".
    void dueLabel_data()
    {
        QTest::addColumn<std::optional<QString>>("dueAt");
        QTest::addColumn<QString>("label");
        const auto row = [](const char *name, std::optional<QString> dueAt, const char *label) {
            QTest::newRow(name) << dueAt << QString::fromUtf8(label);
        };
        row("today, late", QStringLiteral("2026-03-10T15:59:00Z"), "今天 23:59");
        row("today, fractional seconds", QStringLiteral("2026-03-10T15:59:00.250Z"), "今天 23:59");
        row("tomorrow 08:00", QStringLiteral("2026-03-11T00:00:00Z"), "明天 08:00");
        row("yesterday 08:00", QStringLiteral("2026-03-09T00:00:00Z"), "昨天 08:00");
        // Still the 10th in UTC, already the 11th on the system's clock.
        row("local midnight passed", QStringLiteral("2026-03-10T16:30:00Z"), "明天 00:30");
        row("three days ahead", QStringLiteral("2026-03-13T01:30:00Z"), "3 月 13 日 09:30");
        // An explicit +08:00 offset already equals local time, so 01:30 is shown unchanged.
        row("last week", QStringLiteral("2026-03-03T01:30:00+08:00"), "3 月 3 日 01:30");
        row("unparseable", QStringLiteral("next friday"), "时间待定");
        row("date without time", QStringLiteral("2026-03-10"), "时间待定");
        row("empty", QString(), "时间待定");
        row("missing", std::nullopt, "时间待定");
    }

    void dueLabel()
    {
        QFETCH(std::optional<QString>, dueAt);
        QFETCH(QString, label);
        QCOMPARE(DeadlineDue::label(dueAt, localNoon), label);
    }

    // The overdue mark of a changed deadline: only an open one whose readable due time has passed.
    void overdueMark_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<std::optional<QString>>("dueAt");
        QTest::addColumn<bool>("overdue");
        // Both values sit one minute either side of localNoon (04:00Z), which tests the overdue
        // rule right at its edge.
        const QString past = QStringLiteral("2026-03-10T03:59:00Z");
        const QString future = QStringLiteral("2026-03-10T04:01:00Z");
        QTest::newRow("restored, passed") << "open" << std::optional(past) << true;
        QTest::newRow("restored, to come") << "open" << std::optional(future) << false;
        QTest::newRow("restored, no due date") << "open" << std::optional<QString>() << false;
        QTest::newRow("restored, empty due date") << "open" << std::optional(QString()) << false;
        QTest::newRow("restored, unparseable") << "open" << std::optional(QStringLiteral("soon")) << false;
        QTest::newRow("completed, passed") << "completed" << std::optional(past) << false;
        QTest::newRow("dismissed, passed") << "dismissed" << std::optional(past) << false;
        QTest::newRow("unknown state, passed") << "snoozed" << std::optional(past) << false;
    }

    void overdueMark()
    {
        QFETCH(QString, state);
        QFETCH(std::optional<QString>, dueAt);
        QFETCH(bool, overdue);
        // The fixture starts as completed and overdue, so every row must recompute isOverdue
        // rather than keep the decoded flag. Fields that are not touched, such as the title, must
        // come through unchanged.
        Deadline deadline = deadlineFrom("{'id':'d1','title':'t','personal_state':'completed','is_overdue':true}");
        deadline.dueAt = dueAt;
        const Deadline changed = DeadlinesStore::withState(state, deadline, localNoon);
        QCOMPARE(changed.personalState, state);
        // Compared as an optional holding the bool, so withState must set the flag in every case,
        // false included.
        QCOMPARE(changed.isOverdue, std::optional<bool>(overdue));
        QCOMPARE(changed.title, deadline.title);
    }

    // What a row shows, from the record alone.
    void rowTable_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("moodle");
        const auto row = [](const char *name, const char *json, const char *tag, const char *symbol, const char *button,
                            const char *meta, const char *moodle) {
            QTest::newRow(name) << QString::fromUtf8(json) << QString::fromUtf8(tag) << QString::fromUtf8(symbol)
                                << QString::fromUtf8(button) << QString::fromUtf8(meta) << QString::fromUtf8(moodle);
        };
        // A dismissed or completed state decides the tag and button even when is_overdue is true.
        row("dismissed though overdue",
            "{'id':'d','title':'t','personal_state':'dismissed','is_overdue':true,'kind':'lab_report'}", "已忽略",
            "minus", "恢复为待办", "实验报告 · 时间待定", "<none>");
        row("completed", "{'id':'d','title':'t','personal_state':'completed','is_overdue':true}", "已完成", "checkmark",
            "恢复为待办", "时间待定", "<none>");
        row("overdue", "{'id':'d','title':'t','personal_state':'open','is_overdue':true,'kind':'lab_report'}", "已逾期",
            "exclamationmark", "标记完成", "实验报告 · 时间待定", "<none>");
        row("open without overdue mark", "{'id':'d','title':'t','personal_state':'open','kind':'assign'}", "待完成",
            "calendar", "标记完成", "作业 · 时间待定", "<none>");
        row("lab report", "{'id':'d','title':'t','personal_state':'open','is_overdue':false,'kind':'lab_report'}",
            "待完成", "flask.fill", "标记完成", "实验报告 · 时间待定", "<none>");
        // An unknown state reads as open, and an unknown kind adds no kind part to the meta line.
        row("any other state reads as open", "{'id':'d','title':'t','personal_state':'snoozed','kind':'forum'}",
            "待完成", "calendar", "标记完成", "时间待定", "<none>");
        row("quiz due today",
            "{'id':'d','title':'t','personal_state':'open','kind':'quiz','course_code':'PHAR304',"
            "'course_name':'药物分析','due_at':'2026-03-10T15:59:00Z'}",
            "待完成", "calendar", "标记完成", "PHAR304 · 测验 · 今天 23:59", "<none>");
        row("course name without code",
            "{'id':'d','title':'t','personal_state':'open','kind':'assignment','course_name':'药剂学'}", "待完成",
            "calendar", "标记完成", "药剂学 · 作业 · 时间待定", "<none>");
        // An empty course code is left out of the meta line, and kind matching is case-sensitive,
        // so "Quiz" gets no label.
        row("empty code, unknown kind", "{'id':'d','title':'t','personal_state':'open','kind':'Quiz','course_code':''}",
            "待完成", "calendar", "标记完成", "时间待定", "<none>");
        row("https link", "{'id':'d','title':'t','personal_state':'open','source_url':'https://moodle.example/x?id=1'}",
            "待完成", "calendar", "标记完成", "时间待定", "https://moodle.example/x?id=1");
        // Only http and https links are accepted; the capitalised scheme comes back in lower case
        // through QUrl. The next three rows (no scheme, javascript:, file:) give no link.
        row("scheme in capitals",
            "{'id':'d','title':'t','personal_state':'open','source_url':'HTTP://moodle.example/x'}", "待完成",
            "calendar", "标记完成", "时间待定", "http://moodle.example/x");
        row("no scheme", "{'id':'d','title':'t','personal_state':'open','source_url':'moodle.example/x'}", "待完成",
            "calendar", "标记完成", "时间待定", "<none>");
        row("another scheme", "{'id':'d','title':'t','personal_state':'open','source_url':'javascript:alert(1)'}",
            "待完成", "calendar", "标记完成", "时间待定", "<none>");
        row("file link", "{'id':'d','title':'t','personal_state':'open','source_url':'file:///etc/passwd'}", "待完成",
            "calendar", "标记完成", "时间待定", "<none>");
    }

    void rowTable()
    {
        QFETCH(QString, json);
        QFETCH(QString, tag);
        QFETCH(QString, symbol);
        QFETCH(QString, button);
        QFETCH(QString, meta);
        QFETCH(QString, moodle);
        const Deadline deadline = deadlineFrom(json.toUtf8().constData());
        QCOMPARE(DeadlineRow::circleSymbol(deadline), symbol);
        const std::optional<QUrl> url = DeadlineRow::moodleURL(deadline);
        QCOMPARE(url ? url->toString() : QStringLiteral("<none>"), moodle);

        // The second argument is false, so the row is not in its busy state; the empty callback is
        // never called here.
        DeadlineRow row(deadline, false, localNoon, {});
        QCOMPARE(row.findChild<Tag *>(QStringLiteral("deadlineTag"))->text(), tag);
        QCOMPARE(row.findChild<PillButton *>(QStringLiteral("deadlineChangeButton"))->title(), button);
        QCOMPARE(row.findChild<QLabel *>(QStringLiteral("deadlineMeta"))->text(), meta);
        auto *link = row.findChild<PillButton *>(QStringLiteral("deadlineMoodleButton"));
        // The Moodle button exists exactly when moodleURL yields a URL, and its tooltip carries
        // the HTML-escaped source link.
        QCOMPARE(link != nullptr, url.has_value());
        if (link) {
            QCOMPARE(link->title(), QStringLiteral("在 Moodle 中打开"));
            QVERIFY(link->toolTip().contains(deadline.sourceUrl->toHtmlEscaped()));
        }
        // The accessible name joins title, tag and meta with full-width commas, for example
        // "t，待完成，时间待定".
        QCOMPARE(row.accessibleName(), QStringLiteral("t，") + tag + QStringLiteral("，") + meta);
    }

    void kindLabels()
    {
        // Starts with no kind at all, which must give no label.
        Deadline deadline = deadlineFrom("{'id':'d','title':'t','personal_state':'open'}");
        QCOMPARE(textOf(DeadlineRow::kindLabel(deadline)), QStringLiteral("<none>"));
        for (const auto &[kind, label] :
             {std::pair{"lab_report", "实验报告"}, std::pair{"assignment", "作业"}, std::pair{"assign", "作业"},
              std::pair{"quiz", "测验"}, std::pair{"Quiz", "<none>"}, std::pair{"forum", "<none>"}}) {
            deadline.kind = QString::fromUtf8(kind);
            QCOMPARE(textOf(DeadlineRow::kindLabel(deadline)), QString::fromUtf8(label));
        }
    }

    // A title or course from the service is drawn as written, never as markup.
    void serviceTextIsPlain()
    {
        // Markup sits in both the title and the course code; the meta line must keep the code
        // verbatim and in plain-text format.
        const Deadline deadline =
            deadlineFrom("{'id':'d','title':'<b>t</b>','personal_state':'open','course_code':'<img src=/etc/x>'}");
        DeadlineRow row(deadline, false, localNoon, {});
        auto *meta = row.findChild<QLabel *>(QStringLiteral("deadlineMeta"));
        QCOMPARE(meta->textFormat(), Qt::PlainText);
        QVERIFY(meta->text().startsWith(QStringLiteral("<img src=/etc/x>")));
    }

    // While its change runs the row is dimmed and its button busy; the click goes nowhere else.
    void updatingRow()
    {
        const Deadline deadline = deadlineFrom("{'id':'d','title':'t','personal_state':'open'}");
        QStringList asked;
        // Passing true builds the row in its busy state; the callback records every state the row
        // asks for.
        DeadlineRow row(deadline, true, localNoon, [&](const QString &state) { asked << state; });
        auto *dimmer = qobject_cast<QGraphicsOpacityEffect *>(row.graphicsEffect());
        QVERIFY(dimmer && dimmer->isEnabled());
        QCOMPARE(dimmer->opacity(), 0.7);
        auto *button = row.findChild<PillButton *>(QStringLiteral("deadlineChangeButton"));
        QVERIFY(button->isLoading());

        // Clearing the busy state disables the opacity effect but leaves it attached, so
        // graphicsEffect() stays non-null.
        row.setDeadline(deadline, false, localNoon);
        QVERIFY(!row.graphicsEffect()->isEnabled());
        // Looked up again so the check holds whether setDeadline keeps the button or replaces it.
        button = row.findChild<PillButton *>(QStringLiteral("deadlineChangeButton"));
        QVERIFY(!button->isLoading());
        button->click();
        // On an open deadline the button is labelled "标记完成", so one click must ask for exactly
        // "completed".
        QCOMPARE(asked, QStringList{QStringLiteral("completed")});
    }
};

ORVANE_TEST_MAIN(TestDeadlineRow)
#include "tst_deadlinerow.moc"
