/*
 * Checks ReviewSchedule's functions against the fixed moment now from ReviewTestSupport. They
 * cover the days until the next review after a grade at a given streak and the tile text for that
 * count. They also cover the relative label for a last-review time and the footer line that joins
 * this label with the rounded mastery. minutesAgo builds ISO timestamps relative to now. card
 * builds a ReviewCard with only an id, a mastery and a last-review time set. The last slots feed
 * out-of-range mastery values to check that the footer still ends in a percent.
 */
#include "common/TestMain.h"
#include "features/review/ReviewSchedule.h"
#include "features/review/ReviewTestSupport.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

QString minutesAgo(qint64 minutes)
{
    // A negative count gives a time after now, which the future row uses.
    return now.addSecs(-minutes * 60).toString(Qt::ISODate);
}

ReviewCard card(std::optional<QString> lastReviewAt, std::optional<double> mastery)
{
    ReviewCard c;
    c.item.id = QStringLiteral("rc");
    c.item.mastery = mastery;
    c.lastReviewAt = std::move(lastReviewAt);
    return c;
}

} // namespace

class TestReviewSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // now is 12:30 UTC, so this check requires the local clock to read 20:30 at that moment.
        QVERIFY2(now.toLocalTime().offsetFromUtc() == 8 * 3600, "tests must run with TZ=Asia/Shanghai");
    }

    void nextIntervalDays_data()
    {
        QTest::addColumn<std::optional<qint64>>("streak");
        QTest::addColumn<ReviewGrade>("grade");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("tile");
        const std::optional<qint64> none;
        // With no streak or a streak of 0, Hard gives 1 day and Good gives 3; the intervals grow
        // with the streak, e.g. streak 3 gives Hard 15 and Good 30.
        QTest::newRow("hard without streak") << none << ReviewGrade::Hard << 1 << "明天";
        QTest::newRow("good without streak") << none << ReviewGrade::Good << 3 << "3 天后";
        QTest::newRow("hard at 0") << std::optional<qint64>(0) << ReviewGrade::Hard << 1 << "明天";
        QTest::newRow("hard at 1") << std::optional<qint64>(1) << ReviewGrade::Hard << 3 << "3 天后";
        QTest::newRow("good at 2") << std::optional<qint64>(2) << ReviewGrade::Good << 14 << "14 天后";
        QTest::newRow("hard at 3") << std::optional<qint64>(3) << ReviewGrade::Hard << 15 << "15 天后";
        QTest::newRow("good at 3") << std::optional<qint64>(3) << ReviewGrade::Good << 30 << "30 天后";
        QTest::newRow("good at 4") << std::optional<qint64>(4) << ReviewGrade::Good << 60 << "60 天后";
        // The largest streak still gives Hard 30 days, so a huge streak neither overflows nor
        // grows without bound.
        QTest::newRow("hard far on") << std::optional<qint64>(std::numeric_limits<qint64>::max()) << ReviewGrade::Hard
                                     << 30 << "30 天后";
        // Negative streaks, down to the lowest qint64, count as 0.
        QTest::newRow("negative streak as 0") << std::optional<qint64>(-7) << ReviewGrade::Good << 3 << "3 天后";
        QTest::newRow("lowest streak") << std::optional<qint64>(std::numeric_limits<qint64>::min()) << ReviewGrade::Hard
                                       << 1 << "明天";
        // Again gives 1 day whatever the streak.
        QTest::newRow("again without streak") << none << ReviewGrade::Again << 1 << "明天";
        QTest::newRow("again at 4") << std::optional<qint64>(4) << ReviewGrade::Again << 1 << "明天";
    }

    void nextIntervalDays()
    {
        QFETCH(std::optional<qint64>, streak);
        QFETCH(ReviewGrade, grade);
        QFETCH(int, days);
        QFETCH(QString, tile);
        QCOMPARE(ReviewSchedule::nextIntervalDays(streak, grade), days);
        // The returned day count feeds nextText, so each row checks both the interval and its
        // tile.
        QCOMPARE(ReviewSchedule::nextText(days), tile);
    }

    void nextTextAtTheEdge()
    {
        // 2 is the smallest count that uses the "N 天后" form; 1 has its own word.
        QCOMPARE(ReviewSchedule::nextText(2), QStringLiteral("2 天后"));
        QCOMPARE(ReviewSchedule::nextText(1), QStringLiteral("明天"));
    }

    void lastReviewLabel_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QString>>("label");
        using L = std::optional<QString>;
        // Boundaries: under 60 minutes counts minutes, 60 to 1439 counts whole hours rounded down
        // (1439 gives 23), 1440 to 2879 is 昨天, and from 2880 on it counts days.
        QTest::newRow("59 min") << L(minutesAgo(59)) << L("59 分钟前");
        QTest::newRow("60 min") << L(minutesAgo(60)) << L("1 小时前");
        QTest::newRow("1439 min") << L(minutesAgo(1439)) << L("23 小时前");
        QTest::newRow("1440 min") << L(minutesAgo(1440)) << L("昨天");
        QTest::newRow("2879 min") << L(minutesAgo(2879)) << L("昨天");
        QTest::newRow("2880 min") << L(minutesAgo(2880)) << L("2 天前");
        QTest::newRow("400 days") << L(minutesAgo(400 * 1440)) << L("400 天前");
        // Less than a minute ago and any future time both give 刚刚.
        QTest::newRow("under a minute") << L(now.addSecs(-59).toString(Qt::ISODate)) << L("刚刚");
        QTest::newRow("future") << L(minutesAgo(-30)) << L("刚刚");
        // 17:29:59.750+08:00 is 09:29:59.750 UTC, 3 hours and 0.25 seconds before 12:30 UTC, so
        // the label is 3 hours.
        QTest::newRow("fractional seconds, local offset")
            << L(QStringLiteral("2026-12-14T17:29:59.750+08:00")) << L("3 小时前");
        // Unparseable, empty or absent text gives no label.
        QTest::newRow("not a date") << L("昨天下午") << L();
        QTest::newRow("empty") << L(QString()) << L();
        QTest::newRow("absent") << L() << L();
    }

    void lastReviewLabel()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QString>, label);
        QCOMPARE(ReviewSchedule::lastReviewLabel(text, now), label);
    }

    void foot_data()
    {
        QTest::addColumn<std::optional<QString>>("lastReviewAt");
        QTest::addColumn<std::optional<double>>("mastery");
        QTest::addColumn<QString>("foot");
        using L = std::optional<QString>;
        using M = std::optional<double>;
        // Mastery rounds half away from zero: 66.5 gives 67, 66.4 gives 66 and -0.5 gives -1, and
        // an absent mastery shows as 0%.
        QTest::newRow("66.5 rounds up") << L(minutesAgo(180)) << M(66.5) << "上次：3 小时前 · 掌握度 67%";
        QTest::newRow("66.4 rounds down") << L(minutesAgo(180)) << M(66.4) << "上次：3 小时前 · 掌握度 66%";
        QTest::newRow("absent mastery") << L(minutesAgo(180)) << M() << "上次：3 小时前 · 掌握度 0%";
        QTest::newRow("negative half away from zero") << L(minutesAgo(5)) << M(-0.5) << "上次：5 分钟前 · 掌握度 -1%";
        // An unparseable time counts as never reviewed, and that footer leaves out the mastery.
        QTest::newRow("unparseable time") << L("soon") << M(80) << "新卡片 · 首次复习";
        QTest::newRow("never reviewed") << L() << M(80) << "新卡片 · 首次复习";
    }

    void foot()
    {
        QFETCH(std::optional<QString>, lastReviewAt);
        QFETCH(std::optional<double>, mastery);
        QFETCH(QString, foot);
        QCOMPARE(ReviewSchedule::foot(card(lastReviewAt, mastery), now), foot);
    }

    // Values no service should send still give a line (run under UBSan: no out-of-range cast).
    void extremeMasteryDoesNotCrash_data()
    {
        QTest::addColumn<double>("mastery");
        // Only NaN has its full line pinned, to 0%; for the other values only the prefix and the
        // percent sign are checked.
        QTest::newRow("NaN") << std::nan("");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("huge") << 1e300;
        QTest::newRow("just past int64") << 9.3e18;
    }

    void extremeMasteryDoesNotCrash()
    {
        QFETCH(double, mastery);
        const QString line = ReviewSchedule::foot(card(minutesAgo(10), mastery), now);
        QVERIFY(line.startsWith(QStringLiteral("上次：10 分钟前 · 掌握度 ")));
        QVERIFY(line.endsWith(QLatin1Char('%')));
        if (std::isnan(mastery))
            QCOMPARE(line, QStringLiteral("上次：10 分钟前 · 掌握度 0%"));
    }
};

ORVANE_TEST_MAIN(TestReviewSchedule)
#include "tst_reviewschedule.moc"
