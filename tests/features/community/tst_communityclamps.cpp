#include "common/ScreenProbe.h"
#include "common/TestMain.h"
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
    // A name, a programme line or a picture's caption longer than its line ends in an ellipsis
    // on that one line; a short one shows as it is.
    void oneLineTextsEndInAnEllipsis_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("tooLong");
        const std::pair<const char *, CommunityLine> lines[] = {
            {"person's name", CommunityLine::PersonName},
            {"person's programme", CommunityLine::PersonProgramme},
            {"viewer's caption", CommunityLine::ViewerCaption},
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
};

ORVANE_TEST_MAIN(TestCommunityClamps)
#include "tst_communityclamps.moc"
