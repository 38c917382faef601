/*
 * Checks OrvaneDate's parser and its display helpers against fixed instants. parse must accept
 * only full extended-format timestamps that have seconds and an explicit zone, and must hand back
 * a UTC instant. dayAndTime, time, relative, todayHeadline and greeting are checked for their
 * local-time text and for the fallback each gives when the input does not parse. Each _data slot
 * builds a table that its matching slot reads row by row with QFETCH. The expected texts assume
 * the process runs in Asia/Shanghai, and initTestCase checks this before any other slot runs.
 */
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "support/OrvaneDate.h"

#include <QTest>
#include <QTimeZone>

#include <optional>

namespace {

// Builds a UTC instant from calendar fields. Seconds and milliseconds default to zero, so most
// rows need only the hour and minute.
QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

// Local wall-clock time of the zone the tests run in (TZ=Asia/Shanghai, UTC+8 all year).
QDateTime shanghai(int year, int month, int day, int hour, int minute)
{
    // Gives the UTC instant whose Shanghai wall-clock reading matches the fields. A flat
    // eight-hour shift is enough because the zone keeps one offset all year, so shanghai(2024, 3,
    // 5, 5, 0) is utc(2024, 3, 4, 21, 0).
    return utc(year, month, day, hour, minute).addSecs(-8 * 3600);
}

} // namespace

class TestOrvaneDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When initTestCase fails, QtTest skips the remaining test slots, so a wrong zone gives this
    // one message instead of many misleading mismatches.
    void initTestCase()
    {
        // Every expected text below is Shanghai local time; a run under another zone would
        // fail for the wrong reason.
        QVERIFY2(QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC).toLocalTime().offsetFromUtc() == 8 * 3600,
                 "tests must run with TZ=Asia/Shanghai");
    }

    void parse_data()
    {
        // The column is optional so that rows can separate an absent text (nullopt) from an empty
        // string; neither may yield an instant.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: no instant

        // A default QDateTime is invalid, and parse() compares expected.isValid() with
        // has_value(), so rows expecting none must fail to parse.
        const QDateTime none;
        QTest::newRow("utc") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03Z"))
                             << utc(2024, 3, 5, 1, 2, 3);
        QTest::newRow("milliseconds") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03.456Z"))
                                      << utc(2024, 3, 5, 1, 2, 3, 456);
        QTest::newRow("one fraction digit")
            << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03.5Z")) << utc(2024, 3, 5, 1, 2, 3, 500);
        // Digits past milliseconds are cut off, not rounded. .999999 keeps 999 ms inside second 59
        // instead of carrying into the next minute.
        QTest::newRow("microseconds truncated")
            << std::optional<QString>(QStringLiteral("2024-03-05T01:02:59.999999Z")) << utc(2024, 3, 5, 1, 2, 59, 999);
        QTest::newRow("positive offset") << std::optional<QString>(QStringLiteral("2024-03-05T09:02:03+08:00"))
                                         << utc(2024, 3, 5, 1, 2, 3);
        // A negative offset is added back to reach UTC: 20:32:03 on 4 March plus 5 h 30 min is
        // 02:02:03 on 5 March.
        QTest::newRow("negative offset across midnight")
            << std::optional<QString>(QStringLiteral("2024-03-04T20:32:03-05:30")) << utc(2024, 3, 5, 2, 2, 3);
        // 07:30 at +08:00 falls on the day before in UTC, and 2024 is a leap year, so the result
        // is 29 February with the 250 ms kept.
        QTest::newRow("offset into leap day") << std::optional<QString>(QStringLiteral("2024-03-01T07:30:00.250+08:00"))
                                              << utc(2024, 2, 29, 23, 30, 0, 250);
        QTest::newRow("lower-case t and z")
            << std::optional<QString>(QStringLiteral("2024-03-05t01:02:03z")) << utc(2024, 3, 5, 1, 2, 3);

        // Every row from here must be rejected as a whole, with no partial instant and no guessed
        // zone.
        QTest::newRow("no text") << std::optional<QString>() << none;
        QTest::newRow("empty") << std::optional<QString>(QString()) << none;
        QTest::newRow("bare date") << std::optional<QString>(QStringLiteral("2024-03-05")) << none;
        QTest::newRow("no zone") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03")) << none;
        QTest::newRow("no zone, fraction") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03.456")) << none;
        QTest::newRow("no seconds") << std::optional<QString>(QStringLiteral("2024-03-05T01:02Z")) << none;
        QTest::newRow("space separator") << std::optional<QString>(QStringLiteral("2024-03-05 01:02:03Z")) << none;
        QTest::newRow("dot without digits") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03.Z")) << none;
        // Only the colon form of an offset is accepted, so +0800 fails even though it is
        // unambiguous.
        QTest::newRow("offset without colon")
            << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03+0800")) << none;
        QTest::newRow("single-digit month") << std::optional<QString>(QStringLiteral("2024-3-05T01:02:03Z")) << none;
        QTest::newRow("basic format") << std::optional<QString>(QStringLiteral("20240305T010203Z")) << none;
        // The fields must form a real date and time. 30 February and hour 24 are rejected, not
        // rolled over into the next month or day.
        QTest::newRow("30 February") << std::optional<QString>(QStringLiteral("2024-02-30T01:02:03Z")) << none;
        QTest::newRow("hour 24") << std::optional<QString>(QStringLiteral("2024-03-05T24:00:00Z")) << none;
        // Even one trailing space invalidates the text, so the parser must not trim its input.
        QTest::newRow("trailing text") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03Z ")) << none;
        // The first digit is a full-width character. Only ASCII digits count, even though Unicode
        // classes this character as a digit.
        QTest::newRow("full-width digit") << std::optional<QString>(QStringLiteral("２024-03-05T01:02:03Z")) << none;
    }
    void parse()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QDateTime, expected);
        // The instant is compared in milliseconds since the epoch, and its time spec must also be
        // UTC, whatever offset the text carried.
        const auto instant = OrvaneDate::parse(text);
        QCOMPARE(instant.has_value(), expected.isValid());
        if (instant) {
            QCOMPARE(instant->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
            QCOMPARE(instant->timeSpec(), Qt::UTC);
        }
    }

    void dayAndTimeAndTime_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("dayAndTime");
        QTest::addColumn<QString>("time");

        // Output is in local time: 01:02 UTC shows as 09:02 in Shanghai. Seconds are dropped, and
        // month and day have no leading zeros.
        QTest::newRow("utc shown in local time") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03Z"))
                                                 << QStringLiteral("3 月 5 日 09:02") << QStringLiteral("09:02");
        // The same instant written with +08:00 and a fraction gives the same text, so the output
        // depends only on the instant, and .999 s does not round the minute up.
        QTest::newRow("same instant with offset")
            << std::optional<QString>(QStringLiteral("2024-03-05T09:02:03.999+08:00"))
            << QStringLiteral("3 月 5 日 09:02") << QStringLiteral("09:02");
        // 16:30 UTC on 31 December is already 1 January in Shanghai. The year is never shown, so
        // only the day and month change.
        QTest::newRow("new year only in local time") << std::optional<QString>(QStringLiteral("2024-12-31T16:30:00Z"))
                                                     << QStringLiteral("1 月 1 日 00:30") << QStringLiteral("00:30");
        QTest::newRow("two-digit month and day") << std::optional<QString>(QStringLiteral("2024-11-23T15:45:00Z"))
                                                 << QStringLiteral("11 月 23 日 23:45") << QStringLiteral("23:45");
        // Any text that does not parse gives dayAndTime's placeholder and an empty string from
        // time.
        QTest::newRow("no text") << std::optional<QString>() << QStringLiteral("时间待定") << QString();
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringLiteral("时间待定") << QString();
        QTest::newRow("no zone") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03"))
                                 << QStringLiteral("时间待定") << QString();
        QTest::newRow("bare date") << std::optional<QString>(QStringLiteral("2024-03-05")) << QStringLiteral("时间待定")
                                   << QString();
    }
    void dayAndTimeAndTime()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, dayAndTime);
        QFETCH(QString, time);
        QCOMPARE(OrvaneDate::dayAndTime(text), dayAndTime);
        QCOMPARE(OrvaneDate::time(text), time);
    }

    void relative_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");

        // Every row measures from the same stamp and varies only "now". The lambda and the unit
        // constants keep the offsets readable.
        const std::optional<QString> stamp(QStringLiteral("2024-03-05T01:02:03Z"));
        const QDateTime at = utc(2024, 3, 5, 1, 2, 3);
        auto after = [&](qint64 seconds) { return at.addSecs(seconds); };
        const qint64 minute = 60, hour = 3600, day = 86400;

        QTest::newRow("now") << stamp << at << QStringLiteral("刚刚");
        QTest::newRow("59 s") << stamp << after(59) << QStringLiteral("刚刚");
        QTest::newRow("59.999 s") << stamp << at.addMSecs(59999) << QStringLiteral("刚刚");
        // Negative elapsed time, even a week's worth, gets the same just-now text as zero and
        // never a negative count.
        QTest::newRow("1 s ahead") << stamp << after(-1) << QStringLiteral("刚刚");
        QTest::newRow("a week ahead") << stamp << after(-7 * day) << QStringLiteral("刚刚");
        // Elapsed time is floored to whole units: 119 s is 1 minute and 23 h 59 min 59 s is 23
        // hours. The bands are under 60 s, minutes below an hour, hours below a day, and days
        // below seven.
        QTest::newRow("60 s") << stamp << after(minute) << QStringLiteral("1 分钟前");
        QTest::newRow("119 s") << stamp << after(119) << QStringLiteral("1 分钟前");
        QTest::newRow("59 min 59 s") << stamp << after(59 * minute + 59) << QStringLiteral("59 分钟前");
        QTest::newRow("1 h") << stamp << after(hour) << QStringLiteral("1 小时前");
        QTest::newRow("23 h 59 min") << stamp << after(23 * hour + 59 * minute) << QStringLiteral("23 小时前");
        QTest::newRow("23 h 59 min 59 s") << stamp << after(day - 1) << QStringLiteral("23 小时前");
        QTest::newRow("24 h") << stamp << after(day) << QStringLiteral("1 天前");
        QTest::newRow("47 h 59 min") << stamp << after(2 * day - minute) << QStringLiteral("1 天前");
        QTest::newRow("6 d 23 h 59 min") << stamp << after(7 * day - minute) << QStringLiteral("6 天前");
        QTest::newRow("6 d 23 h 59 min 59 s") << stamp << after(7 * day - 1) << QStringLiteral("6 天前");
        // From seven days on, relative gives the stamp's absolute day-and-time text, the same text
        // dayAndTime gives, however far off "now" is.
        QTest::newRow("7 d") << stamp << after(7 * day) << QStringLiteral("3 月 5 日 09:02");
        QTest::newRow("a year") << stamp << after(366 * day) << QStringLiteral("3 月 5 日 09:02");
        // The fraction counts: 00.500 to 60.499 is still under a minute.
        QTest::newRow("fraction kept") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03.500Z"))
                                       << at.addMSecs(60499) << QStringLiteral("刚刚");
        // A missing or unparsable stamp gives the just-now text for any "now". This differs from
        // dayAndTime, which shows its placeholder.
        QTest::newRow("no text") << std::optional<QString>() << at << QStringLiteral("刚刚");
        QTest::newRow("no text, a year later")
            << std::optional<QString>() << after(366 * day) << QStringLiteral("刚刚");
        QTest::newRow("no zone") << std::optional<QString>(QStringLiteral("2024-03-05T01:02:03")) << after(hour)
                                 << QStringLiteral("刚刚");
        QTest::newRow("empty") << std::optional<QString>(QString()) << after(hour) << QStringLiteral("刚刚");
    }
    void relative()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        // "now" is passed in rather than read from the clock, so each row's elapsed time stays
        // fixed.
        QCOMPARE(OrvaneDate::relative(text, now), expected);
    }

    void todayHeadline_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("expected");
        // 01:02 UTC is 09:02 in Shanghai on the same Tuesday, so date and weekday agree with UTC
        // here.
        QTest::newRow("tuesday") << utc(2024, 3, 5, 1, 2, 3) << QStringLiteral("3 月 5 日 · 星期二");
        // Still Saturday in UTC, already Sunday in Shanghai; Sunday is where Monday-first and
        // Sunday-first weekday numbering part.
        QTest::newRow("local sunday") << utc(2024, 3, 9, 16, 30) << QStringLiteral("3 月 10 日 · 星期日");
        QTest::newRow("local monday") << utc(2024, 3, 10, 16, 0) << QStringLiteral("3 月 11 日 · 星期一");
        // The date and weekday come from local time: 16:00 UTC on 31 December is 00:00 on 1
        // January 2025, a Wednesday.
        QTest::newRow("new year in local time") << utc(2024, 12, 31, 16, 0) << QStringLiteral("1 月 1 日 · 星期三");
    }
    void todayHeadline()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QString, expected);
        QCOMPARE(OrvaneDate::todayHeadline(instant), expected);
    }

    void greeting_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("expected");
        // The greeting depends only on the local hour. The rows pin both edges of each band:
        // 05:00–10:59, 11:00–13:59, 14:00–17:59, and an evening band from 18:00 that wraps past
        // midnight to 04:59.
        QTest::newRow("00:00") << shanghai(2024, 3, 5, 0, 0) << QStringLiteral("晚上好");
        QTest::newRow("04:59") << shanghai(2024, 3, 5, 4, 59) << QStringLiteral("晚上好");
        QTest::newRow("05:00") << shanghai(2024, 3, 5, 5, 0) << QStringLiteral("早上好");
        QTest::newRow("10:59") << shanghai(2024, 3, 5, 10, 59) << QStringLiteral("早上好");
        QTest::newRow("11:00") << shanghai(2024, 3, 5, 11, 0) << QStringLiteral("中午好");
        QTest::newRow("13:59") << shanghai(2024, 3, 5, 13, 59) << QStringLiteral("中午好");
        QTest::newRow("14:00") << shanghai(2024, 3, 5, 14, 0) << QStringLiteral("下午好");
        QTest::newRow("17:59") << shanghai(2024, 3, 5, 17, 59) << QStringLiteral("下午好");
        QTest::newRow("18:00") << shanghai(2024, 3, 5, 18, 0) << QStringLiteral("晚上好");
        QTest::newRow("23:59") << shanghai(2024, 3, 5, 23, 59) << QStringLiteral("晚上好");
    }
    void greeting()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QString, expected);
        QCOMPARE(OrvaneDate::greeting(instant), expected);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestOrvaneDate)
#include "tst_orvanedate.moc"
