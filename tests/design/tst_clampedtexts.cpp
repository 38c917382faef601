#include "common/ScreenProbe.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/OutlineRow.h"
#include "design/media/FigureSheet.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>

namespace {

enum class ClampedPlace { LessonTitle, CompactLessonTitle, LessonSummary, FigureCaption };

// Long enough for more lines than any of these places allows at the widths below.
const QString longClampedText = QStringLiteral("药物化学与药物分析综合实验课程（第二学期）").repeated(8);

// A screen part holding `text` in its place, laid out at a width a window gives it.
std::unique_ptr<QWidget> clampedPlaceWith(ClampedPlace place, const QString &text)
{
    if (place == ClampedPlace::FigureCaption) {
        auto sheet = std::make_unique<FigureSheet>(std::nullopt, text, FigureSource{});
        sheet->resize(FigureSheet::minimumWidth, FigureSheet::minimumHeight);
        return sheet;
    }
    auto holder = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(holder.get());
    const bool compact = place == ClampedPlace::CompactLessonTitle;
    const QString title = place == ClampedPlace::LessonSummary ? QStringLiteral("第一课") : text;
    const std::optional<QString> summary =
        place == ClampedPlace::LessonSummary ? std::optional<QString>(text) : std::nullopt;
    column->addWidget(new OutlineRow(1, title, summary, 40, false, false, compact, {}));
    column->addStretch(1);
    holder->resize(compact ? 300 : 420, 600);
    return holder;
}

} // namespace

class TestClampedTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A text that needs more lines than its place allows shows that many whole lines, the last
    // ending in an ellipsis; one that fits shows as it is.
    void textsEndInAnEllipsisAtTheirLastLine_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("tooLong");
        const std::pair<const char *, std::pair<ClampedPlace, int>> places[] = {
            {"lesson title", {ClampedPlace::LessonTitle, 2}},
            {"compact lesson title", {ClampedPlace::CompactLessonTitle, 3}},
            {"lesson summary", {ClampedPlace::LessonSummary, 1}},
            {"figure caption", {ClampedPlace::FigureCaption, 1}},
        };
        for (const auto &[name, where] : places) {
            QTest::addRow("%s, too long", name) << int(where.first) << where.second << true;
            QTest::addRow("%s, one line", name) << int(where.first) << where.second << false;
        }
    }
    void textsEndInAnEllipsisAtTheirLastLine()
    {
        QFETCH(int, place);
        QFETCH(int, maxLines);
        QFETCH(bool, tooLong);
        const QString text = tooLong ? longClampedText : QStringLiteral("药物化学");
        std::unique_ptr<QWidget> screen = clampedPlaceWith(ClampedPlace(place), text);
        screen->show();
        QCoreApplication::sendPostedEvents();
        screen->layout()->activate();

        QWidget *shown = textHolding(screen.get(), text);
        QVERIFY(shown);
        const QStringList lines = drawnLines(shown);
        if (!tooLong) {
            QCOMPARE(lines, QStringList{text});
            return;
        }
        QCOMPARE(lines.size(), maxLines);
        QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
        QString drawn = lines.join(QString());
        drawn.chop(1);
        QVERIFY2(text.startsWith(drawn), qPrintable(drawn)); // whole lines from the start, in order
        // Its box holds every line it draws.
        const qreal lineHeight = QFontMetricsF(shown->font()).height();
        QVERIFY2(shown->height() >= qFloor(maxLines * lineHeight), qPrintable(QString::number(shown->height())));
    }

    // A lesson's title stands centred on its number badge, on one line or wrapped: a title of
    // more lines makes the row taller instead of starting at its top.
    void lessonTitleCentresOnItsBadge_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("lineCount");
        const QString oneLine = QStringLiteral("药物化学");
        QTest::newRow("catalogue row without summary") << int(ClampedPlace::LessonTitle) << oneLine << 1;
        QTest::newRow("reader's rail row") << int(ClampedPlace::CompactLessonTitle) << oneLine << 1;
        QTest::newRow("catalogue title on two lines")
            << int(ClampedPlace::LessonTitle) << QStringLiteral("药物化学与药物分析综合实验课程（第二学期）") << 2;
    }
    void lessonTitleCentresOnItsBadge()
    {
        QFETCH(int, place);
        QFETCH(QString, title);
        QFETCH(int, lineCount);
        std::unique_ptr<QWidget> screen = clampedPlaceWith(ClampedPlace(place), title);
        screen->show();
        QCoreApplication::sendPostedEvents();
        screen->layout()->activate();

        OutlineRow *row = shownOf<OutlineRow>(screen.get()).front();
        auto *shown = child<ClampedText>(row, QStringLiteral("outlineRowTitle"));
        const QStringList lines = drawnLines(shown);
        QCOMPARE(lines.size(), lineCount);
        QCOMPARE(lines.join(QString()), title); // whole: nothing cut, no ellipsis
        // Its box holds every line it draws, and the row holds the box.
        QVERIFY2(shown->height() >= qFloor(lineCount * QFontMetricsF(shown->font()).height()),
                 qPrintable(QString::number(shown->height())));
        QVERIFY(row->rect().contains(QRect(shown->mapTo(row, QPoint()), shown->size())));
        const QString off = offCentre(child<QWidget>(row, QStringLiteral("outlineRowBadge")), {shown}, 0, row);
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }
};

ORVANE_TEST_MAIN(TestClampedTexts)
#include "tst_clampedtexts.moc"
