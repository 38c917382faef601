/*
 * Checks that a NotebookCard keeps its title to two drawn lines and its course name to one, each
 * ending in an ellipsis when the text is too long, while short texts are drawn unchanged. Each row
 * chooses which field gets the long or short text. The other field gets a fixed short value, so
 * only one text is under test.
 */
#include "common/ScreenProbe.h"
#include "common/TestMain.h"
#include "design/SubjectTone.h"
#include "features/library/NotebookCard.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>

namespace {

// Three copies of one long line, so that at the card's width the text needs more than two lines.
const QString longNotebookText =
    QStringLiteral("药物化学（Medicinal Chemistry）2025–2026 学年第二学期 · 理论课与实验课复习笔记").repeated(3);

} // namespace

class TestNotebookClamps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A notebook card's title keeps to two lines and its course name to one, each ending in an
    // ellipsis when the text needs more; a short text shows as it is.
    void cardTextsEndInAnEllipsis_data()
    {
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("tooLong");
        QTest::newRow("title, too long") << true << true;
        QTest::newRow("title, short") << true << false;
        QTest::newRow("course name, too long") << false << true;
        QTest::newRow("course name, short") << false << false;
    }
    void cardTextsEndInAnEllipsis()
    {
        QFETCH(bool, title);
        QFETCH(bool, tooLong);
        const QString text = tooLong ? longNotebookText : QStringLiteral("药物分析");
        Notebook notebook;
        notebook.id = QStringLiteral("n1");
        notebook.courseId = QStringLiteral("c_long");
        notebook.title = title ? text : QStringLiteral("笔记");
        // The text under test goes into the course name only when the row is not about the title;
        // the course id also picks the card's tone.
        notebook.course =
            Notebook::CourseReference{notebook.courseId, title ? QStringLiteral("药学") : text, QStringLiteral("PH1")};
        QWidget holder;
        auto *column = new QVBoxLayout(&holder);
        column->addWidget(
            new NotebookCard(notebook, SubjectTone::forId(notebook.courseId), QDateTime::currentDateTimeUtc(), {}));
        column->addStretch(1);
        // The 340-pixel width is what makes the long text wrap. Flushing posted events and
        // activating the layout gives the card its final geometry before its lines are read.
        holder.resize(340, 600);
        holder.show();
        QCoreApplication::sendPostedEvents();
        holder.layout()->activate();

        QWidget *shown = textHolding(&holder, text);
        QVERIFY(shown);
        const QStringList lines = drawnLines(shown);
        // A short text must be drawn as a single line equal to itself, with no ellipsis.
        if (!tooLong) {
            QCOMPARE(lines, QStringList{text});
            return;
        }
        // The limit is two lines for a title and one for a course name.
        checkClamped(shown, text, title ? 2 : 1);
    }
};

ORVANE_TEST_MAIN(TestNotebookClamps)
#include "tst_notebookclamps.moc"
