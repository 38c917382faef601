#include "common/ScreenProbe.h"
#include "common/TestMain.h"
#include "features/agent/CourseAgentSourceRow.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>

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
        LogicalCourseware item;
        item.id = QStringLiteral("lc_long");
        item.title = title;
        QWidget holder;
        auto *column = new QVBoxLayout(&holder);
        column->addWidget(new CourseAgentSourceRow(item, false, {}));
        column->addStretch(1);
        holder.resize(300, 400); // the rail's width
        holder.show();
        QCoreApplication::sendPostedEvents();
        holder.layout()->activate();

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
        LogicalCourseware item;
        item.id = QStringLiteral("lc_pk");
        item.title = title;
        QWidget holder;
        auto *column = new QVBoxLayout(&holder);
        auto *row = new CourseAgentSourceRow(item, false, {});
        column->addWidget(row);
        column->addStretch(1);
        holder.resize(300, 400); // the rail's width
        holder.show();
        QCoreApplication::sendPostedEvents();
        holder.layout()->activate();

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
