#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "features/messages/DMTimeFormat.h"

#include <QTest>

#include <optional>

namespace {

// A local wall-clock time of the zone the test runs in (TZ=Asia/Shanghai, UTC+8 all year), as
// the service writes it: in UTC.
QString shanghai(int year, int month, int day, int hour, int minute, int second = 0)
{
    const QDateTime local(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
    return local.addSecs(-8 * 3600).toString(Qt::ISODate);
}

QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).addSecs(-8 * 3600);
}

// Monday 2026-12-14, 10:30 in Shanghai.
const QDateTime monday = at(2026, 12, 14, 10, 30);

} // namespace

class TestDMTimeFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(monday.toLocalTime().offsetFromUtc() == 8 * 3600, "tests must run with TZ=Asia/Shanghai");
        QCOMPARE(monday.toLocalTime().date().dayOfWeek(), 1);
    }

    // With today a Monday: the time today, yesterday, the weekday back to last Tuesday's first
    // second, then the date.
    void rowTime_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const QString &text, const char *expected) {
            QTest::newRow(name) << std::optional<QString>(text) << QString::fromUtf8(expected);
        };

        QTest::newRow("absent") << std::optional<QString>() << QString();
        row("empty", QString(), "");
        row("unreadable", QStringLiteral("昨天"), "");
        row("no zone", QStringLiteral("2026-12-14T01:00:00"), "");
        row("today, first minute", shanghai(2026, 12, 14, 0, 1), "00:01");
        row("today, with fraction", QStringLiteral("2026-12-14T01:05:00.250Z"), "09:05");
        row("Sunday, last minute", shanghai(2026, 12, 13, 23, 59), "昨天");
        row("Sunday, first second", shanghai(2026, 12, 13, 0, 0), "昨天");
        row("Saturday", shanghai(2026, 12, 12, 12, 0), "周六");
        row("Friday", shanghai(2026, 12, 11, 12, 0), "周五");
        row("Thursday", shanghai(2026, 12, 10, 12, 0), "周四");
        row("Wednesday", shanghai(2026, 12, 9, 12, 0), "周三");
        row("Tuesday, start of the day", shanghai(2026, 12, 8, 0, 0), "周二");
        row("a second earlier", shanghai(2026, 12, 7, 23, 59, 59), "12 月 7 日");
        row("last year", shanghai(2025, 12, 7, 12, 0), "2025 年 12 月 7 日");
        row("tomorrow: a clock running ahead", shanghai(2026, 12, 15, 9, 0), "周二");
    }
    void rowTime()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, expected);
        QCOMPARE(DMTimeFormat::rowTime(text, monday), expected);
    }

    // Across the year: the last day of the old year is yesterday, and an older day names its year.
    void newYear()
    {
        const QDateTime firstOfJanuary = at(2027, 1, 1, 9, 0);
        QCOMPARE(DMTimeFormat::rowTime(shanghai(2026, 12, 31, 22, 0), firstOfJanuary), QStringLiteral("昨天"));
        QCOMPARE(DMTimeFormat::dayLabel(at(2026, 12, 30, 22, 0), firstOfJanuary),
                 QStringLiteral("2026 年 12 月 30 日"));
        QCOMPARE(DMTimeFormat::dayLabel(at(2027, 1, 1, 0, 0), firstOfJanuary), QStringLiteral("1 月 1 日"));
    }

    // What the client writes as a read time itself: UTC, to the second.
    void stamp()
    {
        const QDateTime instant = QDateTime(QDate(2026, 12, 14), QTime(2, 3, 4, 567), Qt::UTC).toLocalTime();
        QCOMPARE(DMTimeFormat::stamp(instant), QStringLiteral("2026-12-14T02:03:04Z"));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestDMTimeFormat)
#include "tst_dmtimeformat.moc"
