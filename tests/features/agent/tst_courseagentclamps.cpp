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
};

ORVANE_TEST_MAIN(TestCourseAgentClamps)
#include "tst_courseagentclamps.moc"
