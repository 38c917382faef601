/*
 * Table-driven check of byteCountText, where each row pairs a byte count with its expected text
 * and text() runs once per row through QFETCH. The rows fix the rules: units step by 1000,
 * kilobytes are whole, megabytes show one decimal, gigabytes and larger show two, and a trailing
 * decimal zero is dropped.
 */
#include "common/TestMain.h"
#include "support/ByteCountText.h"

#include <QTest>

class TestByteCountText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("nothing") << qint64(0) << "0 B";
        QTest::newRow("a few bytes") << qint64(3) << "3 B";
        QTest::newRow("last byte count") << qint64(999) << "999 B";
        QTest::newRow("a thousand bytes are one KB") << qint64(1000) << "1 KB";
        QTest::newRow("kilobytes are whole, rounded down") << qint64(1499) << "1 KB";
        QTest::newRow("kilobytes are whole, rounded up") << qint64(1500) << "2 KB";
        QTest::newRow("hundreds of kilobytes") << qint64(820'000) << "820 KB";
        QTest::newRow("just under the rounding to MB") << qint64(999'499) << "999 KB";
        // The unit is chosen after rounding. 999,500 B rounds to 1000 KB, so it is shown as 1 MB
        // and never as "1000 KB".
        QTest::newRow("rounds up into the next unit") << qint64(999'500) << "1 MB";
        QTest::newRow("one MB has no decimal zero") << qint64(1'000'000) << "1 MB";
        QTest::newRow("megabytes carry one decimal") << qint64(1'234'567) << "1.2 MB";
        // 8,388,608 B is 8.39 MB in powers of 1000, and one decimal gives 8.4 MB, so binary sizes
        // get no special case.
        QTest::newRow("binary 8 MiB") << qint64(8'388'608) << "8.4 MB";
        QTest::newRow("binary 50 MiB") << qint64(52'428'800) << "52.4 MB";
        QTest::newRow("MB rounding up into GB") << qint64(999'960'000) << "1 GB";
        QTest::newRow("gigabytes carry two decimals") << qint64(1'234'567'890) << "1.23 GB";
        QTest::newRow("trailing decimal zero dropped") << qint64(2'500'000'000) << "2.5 GB";
        QTest::newRow("terabytes") << qint64(3'210'000'000'000) << "3.21 TB";
    }

    void text()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(byteCountText(bytes), text);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestByteCountText)
#include "tst_bytecounttext.moc"
