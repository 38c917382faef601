#include "common/ScreenProbe.h"
#include "common/TestMain.h"
#include "common/WheelTurn.h"
#include "common/WidgetQueries.h"
#include "features/community/CommunityMediaViewer.h"
#include "features/community/CommunityRail.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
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

// Descriptions far taller than the viewer: forty short lines, and one paragraph of 2,000
// characters.
QString fortyLines()
{
    QStringList lines;
    for (int line = 1; line <= 40; ++line)
        lines << QStringLiteral("第 %1 行：硅胶板展开后在 254 nm 下观察，斑点 Rf 约 0.4").arg(line);
    return lines.join(u'\n');
}
const QString twoThousandCharacters = QStringLiteral("薄层色谱展开剂配比记录").repeated(200);

void addViewerCaptions(bool withShort)
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("forty lines") << fortyLines();
    QTest::newRow("2,000 characters") << twoThousandCharacters;
    if (withShort) {
        QTest::newRow("a few lines") << longCommunityText;
        QTest::newRow("one line") << QStringLiteral("药物分析");
    }
}

// What `widget` paints in its own rectangle: by itself (its background), or with its children
// over it.
QImage paintedBy(QWidget *widget, bool withChildren)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(),
                   withChildren ? QWidget::RenderFlags(QWidget::DrawChildren) : QWidget::RenderFlags());
    return image;
}

// Empty when every point the text is drawn on has the capsule's background under it; otherwise
// the first such points. Fails when no text is drawn at all.
QString textOffBackground(QWidget *capsule)
{
    const QImage ground = paintedBy(capsule, false);
    const QImage all = paintedBy(capsule, true);
    int inked = 0;
    QStringList off;
    for (int y = 0; y < all.height(); ++y) {
        for (int x = 0; x < all.width(); ++x) {
            if (qAlpha(all.pixel(x, y)) - qAlpha(ground.pixel(x, y)) <= 16)
                continue;
            ++inked;
            if (qAlpha(ground.pixel(x, y)) == 0 && off.size() < 5)
                off << QStringLiteral("%1,%2").arg(x).arg(y);
        }
    }
    if (inked == 0)
        return QStringLiteral("no text drawn");
    return off.isEmpty() ? QString()
                         : QStringLiteral("text drawn off the %1x%2 background at ")
                                   .arg(capsule->width())
                                   .arg(capsule->height()) +
                               off.join(QStringLiteral("; "));
}

// How far in from the left the background starts on the top row: the corner's radius as drawn.
int cornerInset(QWidget *capsule)
{
    const QImage ground = paintedBy(capsule, false);
    for (int x = 0; x < ground.width(); ++x) {
        if (qAlpha(ground.pixel(x, 0)) > 0)
            return x;
    }
    return ground.width();
}

// Empty when line `line` of the caption shows whole: inside the capsule's padding and inside the
// viewer; otherwise where it stands.
QString lineHidden(QWidget *viewer, QWidget *capsule, ClampedText *text, int line)
{
    const qreal lineHeight = QFontMetricsF(text->font()).height();
    const QRectF band(QPointF(text->mapTo(viewer, QPoint())) + QPointF(0, line * lineHeight),
                      QSizeF(text->width(), lineHeight));
    const QRect inside =
        QRect(capsule->mapTo(viewer, QPoint()), capsule->size()).marginsRemoved(QMargins(14, 9, 14, 9));
    if (QRectF(inside.intersected(viewer->rect())).contains(band))
        return {};
    return QStringLiteral("line %1 at y %2 to %3; shown: y %4 to %5")
        .arg(line + 1)
        .arg(band.top())
        .arg(band.bottom())
        .arg(std::max(inside.top(), 0))
        .arg(std::min(inside.bottom(), viewer->height() - 1) + 1);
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

    // However long the description, it stays below the close row, and a click on the close
    // button reaches it and closes the viewer.
    void viewerCaptionLeavesTheCloseButtonFree_data() { addViewerCaptions(true); }
    void viewerCaptionLeavesTheCloseButtonFree()
    {
        QFETCH(QString, caption);
        std::unique_ptr<QWidget> viewer = communityPartWith(CommunityLine::ViewerCaption, caption);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        auto *capsule = child<QWidget>(viewer.get(), QStringLiteral("communityViewerCaptionCapsule"));
        auto *close = child<QAbstractButton>(viewer.get(), QStringLiteral("communityViewerClose"));
        const QRect closeBox = close->geometry();
        const QRect capsuleBox = capsule->geometry();

        // Through the window, as a person clicks: whatever lies on top at that point takes it.
        QSignalSpy rejected(static_cast<QDialog *>(viewer.get()), &QDialog::rejected);
        QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, closeBox.center());
        QCOMPARE(rejected.count(), 1);

        const QString where = QStringLiteral("capsule %1,%2 %3x%4, close button bottom %5")
                                  .arg(capsuleBox.x())
                                  .arg(capsuleBox.y())
                                  .arg(capsuleBox.width())
                                  .arg(capsuleBox.height())
                                  .arg(closeBox.bottom());
        QVERIFY2(capsuleBox.top() > closeBox.bottom(), qPrintable(where));
        QVERIFY2(viewer->rect().marginsRemoved(QMargins(18, 18, 18, 18)).contains(capsuleBox), qPrintable(where));
    }

    // A description taller than its room scrolls under the wheel: its first line shows at first,
    // its last once scrolled to the end, each inside the capsule and the viewer.
    void viewerCaptionScrollsToItsLastLine_data() { addViewerCaptions(false); }
    void viewerCaptionScrollsToItsLastLine()
    {
        QFETCH(QString, caption);
        std::unique_ptr<QWidget> viewer = communityPartWith(CommunityLine::ViewerCaption, caption);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        auto *capsule = child<QWidget>(viewer.get(), QStringLiteral("communityViewerCaptionCapsule"));
        auto *text = child<ClampedText>(viewer.get(), QStringLiteral("communityViewerCaption"));
        const int last = int(drawnLines(text).size()) - 1;
        QVERIFY(last >= 30);
        QString hidden = lineHidden(viewer.get(), capsule, text, 0);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));

        for (int turn = 0; !(hidden = lineHidden(viewer.get(), capsule, text, last)).isEmpty(); ++turn) {
            QVERIFY2(turn < 200, qPrintable(hidden));
            QWidget *under = capsule->childAt(capsule->rect().center());
            QVERIFY(under);
            QWidget *taker = turnWheel(under, under->mapFrom(capsule, capsule->rect().center()), -120);
            QVERIFY2(taker && (taker == capsule || capsule->isAncestorOf(taker)), qPrintable(hidden));
        }
    }

    // The text is drawn on its background only: a caption of several lines keeps the one-line
    // capsule's corners, at the top of its lines and at their end alike.
    void viewerCaptionDrawnOnItsBackground_data() { addViewerCaptions(true); }
    void viewerCaptionDrawnOnItsBackground()
    {
        QFETCH(QString, caption);
        std::unique_ptr<QWidget> oneLine = communityPartWith(CommunityLine::ViewerCaption, QStringLiteral("药物分析"));
        oneLine->show();
        std::unique_ptr<QWidget> viewer = communityPartWith(CommunityLine::ViewerCaption, caption);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        auto *capsule = child<QWidget>(viewer.get(), QStringLiteral("communityViewerCaptionCapsule"));

        QCOMPARE(cornerInset(capsule),
                 cornerInset(child<QWidget>(oneLine.get(), QStringLiteral("communityViewerCaptionCapsule"))));
        QString off = textOffBackground(capsule);
        QVERIFY2(off.isEmpty(), qPrintable(off));
        if (auto *scroll = named<QScrollArea>(capsule, QStringLiteral("communityViewerCaptionScroll"))) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            off = textOffBackground(capsule);
            QVERIFY2(off.isEmpty(), qPrintable(QStringLiteral("scrolled to the end: ") + off));
        }
    }
};

ORVANE_TEST_MAIN(TestCommunityClamps)
#include "tst_communityclamps.moc"
