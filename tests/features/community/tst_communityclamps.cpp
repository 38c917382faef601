#include "common/ScreenProbe.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "features/community/CommunityMediaViewer.h"
#include "features/community/CommunityRail.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>

namespace {

enum class CommunityLine { PersonName, PersonProgramme, ViewerCaption };

// Longer than any of these lines at the widths below.
const QString longCommunityText =
    QStringLiteral("药学院 2023 级药物分析方向 · 色谱与光谱联用实验小组（Pharmaceutical Analysis）").repeated(4);

// The part of the community screen holding `text` on its line, at the width it has there.
std::unique_ptr<QWidget> communityPartWith(CommunityLine line, const QString &text)
{
    if (line == CommunityLine::ViewerCaption) {
        PostMedia item;
        item.id = QStringLiteral("m1");
        item.alt = text;
        auto viewer = std::make_unique<CommunityMediaViewer>(item, FigureSource{});
        viewer->resize(CommunityMediaViewer::minimumWidth, CommunityMediaViewer::minimumHeight);
        return viewer;
    }
    CommunityPerson person;
    person.id = QStringLiteral("u_long");
    person.name = line == CommunityLine::PersonName ? text : QStringLiteral("陈思远");
    person.initials = QStringLiteral("陈");
    person.program = line == CommunityLine::PersonProgramme ? std::optional<QString>(text) : std::nullopt;
    auto holder = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(holder.get());
    column->addWidget(new PersonRow(person, false, [] {}));
    column->addStretch(1);
    holder->resize(300, 200); // the side rail's width
    return holder;
}

} // namespace

class TestCommunityClamps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A name or a programme line longer than its line ends in an ellipsis on that one line; a
    // short one shows as it is.
    void oneLineTextsEndInAnEllipsis_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("tooLong");
        const std::pair<const char *, CommunityLine> lines[] = {
            {"person's name", CommunityLine::PersonName},
            {"person's programme", CommunityLine::PersonProgramme},
        };
        for (const auto &[name, line] : lines) {
            QTest::addRow("%s, too long", name) << int(line) << true;
            QTest::addRow("%s, short", name) << int(line) << false;
        }
    }
    void oneLineTextsEndInAnEllipsis()
    {
        QFETCH(int, line);
        QFETCH(bool, tooLong);
        const QString text = tooLong ? longCommunityText : QStringLiteral("药物分析");
        std::unique_ptr<QWidget> part = communityPartWith(CommunityLine(line), text);
        part->show();
        QCoreApplication::sendPostedEvents();
        if (part->layout())
            part->layout()->activate();

        QWidget *shown = textHolding(part.get(), text);
        QVERIFY(shown);
        const QStringList lines = drawnLines(shown);
        if (!tooLong) {
            QCOMPARE(lines, QStringList{text});
            QVERIFY(shown->width() >= QFontMetricsF(shown->font()).horizontalAdvance(text));
            return;
        }
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.front().endsWith(QChar(0x2026)), qPrintable(lines.front()));
        QVERIFY(text.startsWith(lines.front().chopped(1)));
        // The line stays inside what shows it.
        QVERIFY(part->rect().contains(QRect(shown->mapTo(part.get(), QPoint(0, 0)), shown->size())));
        QVERIFY(shown->height() >= qFloor(QFontMetricsF(shown->font()).height()));
    }

    // A picture's description shows whole under the picture, on as many lines as it needs, in a
    // capsule that grows to hold them and stays inside the viewer's insets.
    void viewerCaptionShowsWhole_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("minLines");
        QTest::newRow("long") << longCommunityText << 2;
        QTest::newRow("short") << QStringLiteral("药物分析") << 1;
    }
    void viewerCaptionShowsWhole()
    {
        QFETCH(QString, caption);
        QFETCH(int, minLines);
        std::unique_ptr<QWidget> viewer = communityPartWith(CommunityLine::ViewerCaption, caption);
        viewer->show();
        QCoreApplication::sendPostedEvents();

        QWidget *shown = textHolding(viewer.get(), caption);
        QVERIFY(shown);
        const QStringList lines = drawnLines(shown);
        QVERIFY2(lines.size() >= minLines, qPrintable(lines.join(u'|')));
        QVERIFY2(!lines.join(QString()).contains(QChar(0x2026)), qPrintable(lines.join(u'|')));
        // Every character, in order; only the spaces where a line broke are not drawn.
        QCOMPARE(lines.join(QString()).remove(u' '), QString(caption).remove(u' '));
        const qreal lineHeight = QFontMetricsF(shown->font()).height();
        QVERIFY2(shown->height() >= qFloor(lines.size() * lineHeight), qPrintable(QString::number(shown->height())));
        if (lines.size() == 1)
            QVERIFY(shown->width() >= QFontMetricsF(shown->font()).horizontalAdvance(caption));

        auto *capsule = child<QWidget>(viewer.get(), QStringLiteral("communityViewerCaptionCapsule"));
        QVERIFY(capsule->rect().contains(QRect(shown->mapTo(capsule, QPoint()), shown->size())));
        const QRect room = viewer->rect().marginsRemoved(QMargins(18, 18, 18, 18));
        QVERIFY2(room.contains(capsule->geometry()), qPrintable(QStringLiteral("capsule %1,%2 %3x%4")
                                                                    .arg(capsule->x())
                                                                    .arg(capsule->y())
                                                                    .arg(capsule->width())
                                                                    .arg(capsule->height())));
        QCOMPARE(capsule->x(), room.left()); // at the leading edge
        QCOMPARE(capsule->geometry().bottom(), room.bottom());
    }
};

ORVANE_TEST_MAIN(TestCommunityClamps)
#include "tst_communityclamps.moc"
