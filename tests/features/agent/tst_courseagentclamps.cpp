#include "common/ScreenProbe.h"
#include "common/TestMain.h"
#include "features/agent/CourseAgentSourceRow.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// A courseware's row in a holder of the rail's width, laid out: the returned row is the holder's.
CourseAgentSourceRow *railRow(QWidget &holder, const QString &id, const QString &title)
{
    LogicalCourseware item;
    item.id = id;
    item.title = title;
    auto *column = new QVBoxLayout(&holder);
    auto *row = new CourseAgentSourceRow(item, false, {});
    column->addWidget(row);
    column->addStretch(1);
    holder.resize(300, 400); // the rail's width
    holder.show();
    QCoreApplication::sendPostedEvents();
    holder.layout()->activate();
    return row;
}

} // namespace

class TestCourseAgentClamps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A courseware's title in the rail keeps to two whole lines, the second ending in an
    // ellipsis when the title needs more; a short title shows as it is.
    void railTitleKeepsToTwoWholeLines_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("too long")
            << QStringLiteral("第五章 药物代谢动力学（Pharmacokinetics）：吸收、分布、代谢与排泄").repeated(3);
        QTest::newRow("short") << QStringLiteral("第五章");
    }
    void railTitleKeepsToTwoWholeLines()
    {
        QFETCH(QString, title);
        QWidget holder;
        railRow(holder, QStringLiteral("lc_long"), title);

        QWidget *shown = textHolding(&holder, title);
        QVERIFY(shown);
        const QStringList lines = drawnLines(shown);
        if (title.size() < 10) {
            QCOMPARE(lines, QStringList{title});
            return;
        }
        checkClamped(shown, title, 2);
    }

    // A courseware's title and its status line stand as one block centred on the file tile, the
    // status 3 points under the title's last line; a title of two lines makes the row taller.
    void railTitleStandsWithItsStatusCentredOnTheTile_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("one line") << QStringLiteral("第五章") << 1;
        QTest::newRow("two lines") << QStringLiteral("第五章 药物代谢动力学（Pharmacokinetics）") << 2;
    }
    void railTitleStandsWithItsStatusCentredOnTheTile()
    {
        QFETCH(QString, title);
        QFETCH(int, lineCount);
        QWidget holder;
        CourseAgentSourceRow *row = railRow(holder, QStringLiteral("lc_pk"), title);

        ClampedText *shown = row->titleText();
        const QStringList lines = drawnLines(shown);
        QCOMPARE(lines.size(), lineCount);
        QCOMPARE(lines.join(QString()).remove(u' '), QString(title).remove(u' ')); // whole, no ellipsis
        QVERIFY2(shown->height() >= qFloor(lineCount * QFontMetricsF(shown->font()).height()),
                 qPrintable(QString::number(shown->height())));
        const QString off = offCentre(row->tileLabel(), {shown, row->statusLabel()}, 3, row);
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }
};

ORVANE_TEST_MAIN(TestCourseAgentClamps)
#include "tst_courseagentclamps.moc"
