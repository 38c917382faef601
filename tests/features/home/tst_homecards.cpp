/*
 * Exercises the home screen's widgets: the fractional column layout, stat tiles, section headings,
 * the timeline rail and its empty state, mastery cards, the week card with its ring, the chatter
 * card and the Moodle sync card. Most tests build a Dashboard from a small JSON base plus a patch
 * and derive a HomeDigest from it against one fixed clock. They hand both to HomeContent.setData,
 * then find the child widgets it built, click them and check where the ShellStore was sent.
 * Animation tests create a local AnimationClock and step it with advanceBy or finish it with
 * settle, so values in mid-animation can be asserted without waiting on real time. ReduceMotion is
 * switched through a static call, so it is reset before each test.
 */
#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "common/AnimationClock.h"
#include "common/Baselines.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/WidgetQueries.h"
#include "design/HoverState.h"
#include "design/OrganicProgressBar.h"
#include "design/PillButton.h"
#include "design/SpacedText.h"
#include "design/layout/FractionalColumns.h"
#include "design/text/ClampedText.h"
#include "features/home/HomeChatterCard.h"
#include "features/home/HomeContent.h"
#include "features/home/HomeMasteryCard.h"
#include "features/home/HomeMoodleCard.h"
#include "features/home/HomeSectionHeading.h"
#include "features/home/HomeStatTile.h"
#include "features/home/HomeTimeline.h"
#include "features/home/HomeWeekCard.h"

#include <QLabel>
#include <QTest>

// Registers DetailRoute with Qt's meta-type system so its values can be carried in a QVariant.
Q_DECLARE_METATYPE(DetailRoute)

namespace {

// Pins the digest's idea of now to midnight UTC, which is 08:00 in the Asia/Shanghai zone, with
// Qt's default calendar, so labels and relative ages computed from it come out the same on every
// run.
const HomeClock fixedClock{QDateTime::fromString(QStringLiteral("2026-12-14T00:00:00Z"), Qt::ISODate),
                           QTimeZone("Asia/Shanghai"), QCalendar()};

// Builds a Dashboard from the fewest fields it carries (zero stats, empty course and deadline
// lists) with `patch` merged over it as a JSON merge patch written in single quotes like the base.
// A merge patch replaces whole values, so a patched array such as 'deadlines' replaces the empty
// one rather than adding to it.
Dashboard dashboard(const char *patch)
{
    Json base = fixture("{'stats':{'courses':0,'reviews_due':0,'deadlines_open':0},'courses':[],'deadlines':[]}");
    base.merge_patch(fixture(patch));
    return decodeJson<Dashboard>(base);
}

// A full dashboard: a lesson, two cards, a deadline, three courses, a week and two chatter lines.
const char *const fullDashboard =
    "{'stats':{'reviews_due':2,'deadlines_open':1,'mastered_points':12,'total_points':40,'mastery_pct':60},"
    "'next_lesson':{'id':'l 1','course_id':'c1','title':'半衰期'},"
    "'deadlines':[{'id':'d1','title':'实验报告一','personal_state':'open','due_at':'2026-12-14T10:00:00Z'}],"
    "'courses':[{'id':'c1','name':'药理学','code':'P1','progress':10},"
    "{'id':'c2','name':'药剂学','code':'P2','progress':20},{'id':'c3','name':'药化','code':'P3','progress':55}],"
    "'week':{'summary':'不错','days':[{'date':'2026-12-14','label':'一','attempts':3,'correct':2,'is_today':true}],"
    "'courses':[{'id':'c1','name':'药理学','total_points':10,'mastered_points':13},"
    "{'id':'c2','name':'药剂学','total_points':4,'mastered_points':1}]},"
    "'activities':[{'id':'a1','post_id':'p1','author':'作者','initials':'作','text':'明天一起复习吗'},"
    "{'id':'a2','post_id':'','initials':'匿','text':'有人吗'}]}";

} // namespace

// Each private slot runs as one test case; a slot ending in _data supplies the rows for the slot
// of the same name, which reads each column with QFETCH.
class TestHomeCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test. Two tests turn reduce motion on, and because it is set through a
    // static call it would otherwise stay on for the tests that follow them.
    void init() { ReduceMotion::setOn(false); }

    // Worked row one: width 310 minus two 10-pixel gaps leaves 290. The third child has no
    // fraction of its own and gets a share of 1, so 290 is split over 2 + 1 + 1 at 72.5 a unit:
    // 145, then 72 and 72. Each x is the previous x plus width plus gap: 0, 155, 237. With all
    // fractions zero, or no room left after the gaps, widths are 0 but the gaps still advance x.
    // Fractions past the third child stay out of the total: 300 over 3 gives 100 each.
    void fractionalColumns_data()
    {
        QTest::addColumn<QList<double>>("fractions");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("xs");
        QTest::newRow("[2, 1] for three")
            << QList<double>{2, 1} << 310 << QList<int>{145, 72, 72} << QList<int>{0, 155, 237};
        QTest::newRow("all zero") << QList<double>{0, 0, 0} << 310 << QList<int>{0, 0, 0} << QList<int>{0, 10, 20};
        QTest::newRow("narrower than the gaps")
            << QList<double>{1, 1, 1} << 15 << QList<int>{0, 0, 0} << QList<int>{0, 10, 20};
        QTest::newRow("extra fractions ignored")
            << QList<double>{1, 1, 1, 5, 9} << 320 << QList<int>{100, 100, 100} << QList<int>{0, 110, 220};
    }

    // Children are 30, 50 and 20 high; all sit at y 0, and heightForWidth reports the tallest, 50,
    // whatever the fractions.
    void fractionalColumns()
    {
        QFETCH(QList<double>, fractions);
        QFETCH(int, width);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, xs);
        QWidget host;
        auto *layout = new FractionalColumns(std::vector<double>(fractions.begin(), fractions.end()), 10, &host);
        QList<QWidget *> children;
        for (int height : {30, 50, 20}) {
            auto *child = new QWidget;
            child->setFixedHeight(height);
            layout->addWidget(child);
            children << child;
        }
        layout->setGeometry(QRect(0, 0, width, 80));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(children[i]->width(), widths[i]);
            QCOMPARE(children[i]->x(), xs[i]);
            QCOMPARE(children[i]->y(), 0);
        }
        QCOMPARE(layout->heightForWidth(width), 50);
    }

    // With no width to split, the size hint falls back to the children's own widths plus the one
    // gap: 40 + 10 + 60 = 110.
    void fractionalColumnsWithoutAWidthSumTheChildren()
    {
        QWidget host;
        auto *layout = new FractionalColumns({1, 1}, 10, &host);
        for (int w : {40, 60}) {
            auto *child = new QWidget;
            child->setFixedSize(w, 20);
            layout->addWidget(child);
        }
        QCOMPARE(layout->sizeHint().width(), 110);
    }

    // Of the four tile styles only Paper carries the small shadow; the other three are flat.
    // masteredText shows mastered / total only when the total is present and non-zero; a missing
    // or zero total leaves just the mastered count.
    void statTiles()
    {
        for (auto style : {HomeStatTile::Style::Accent, HomeStatTile::Style::Sage, HomeStatTile::Style::Surface}) {
            HomeStatTile tile({{QStringLiteral("3"), {}, {}}}, QStringLiteral("x"), style);
            QVERIFY(tile.shadow() == Organic::Shadow::none());
        }
        HomeStatTile paper({{QStringLiteral("3"), {}, {}}}, QStringLiteral("x"), HomeStatTile::Style::Paper);
        QVERIFY(paper.shadow() == Organic::shadowSm);

        QCOMPARE(HomeContent::masteredText(dashboard("{'stats':{'mastered_points':12,'total_points':40}}").stats),
                 QStringLiteral("12 / 40"));
        QCOMPARE(HomeContent::masteredText(dashboard("{'stats':{'mastered_points':12}}").stats), QStringLiteral("12"));
        QCOMPARE(HomeContent::masteredText(dashboard("{'stats':{'mastered_points':12,'total_points':0}}").stats),
                 QStringLiteral("12"));
    }

    // A value of the largest 64-bit integer plus a percent sign cannot fit at full size, so the
    // tile drops to its minimum scale.
    void hugeValueShrinksAndStaysInside()
    {
        HomeStatTile tile({{QStringLiteral("9223372036854775807"), {}, {}}, {QStringLiteral("%"), {}, {}}},
                          QStringLiteral("本周复习完成度"), HomeStatTile::Style::Sage);
        tile.resize(200, 120);
        tile.show();
        QCOMPARE(tile.valueScale(), HomeStatTile::minimumScale);
        // The value neither widens the tile nor is drawn into its padding: cut at the smallest
        // size, it runs up to the padding and stops there.
        QCOMPARE(tile.width(), 200);
        const QImage shot = tile.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        int rightmost = -1;
        // The value's rows below the tile's rounded corners, above its label.
        for (int y = int(30 * ratio); y < int(60 * ratio); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixelColor(x, y).lightnessF() > 0.9)
                    rightmost = std::max(rightmost, x);
            }
        }
        // At least 150 shows that the cut value still reaches toward the right edge; under 180
        // keeps it out of the tile's last 20 logical pixels.
        QVERIFY2(rightmost >= int(150 * ratio), qPrintable(QString::number(rightmost)));
        QVERIFY2(rightmost < int(180 * ratio), qPrintable(QString::number(rightmost)));
    }

    // The link text alone does not create a link: only the heading given a callback has one, and a
    // click on it calls the callback exactly once.
    void headingLinkNeedsAnAction()
    {
        HomeSectionHeading withoutAction(QStringLiteral("科目掌握度"), 24, QStringLiteral("看全部 →"));
        QVERIFY(!withoutAction.link());
        int clicks = 0;
        HomeSectionHeading heading(QStringLiteral("今天的流水线"), 24, QStringLiteral("课程表 →"), [&] { ++clicks; });
        QVERIFY(heading.link());
        heading.show();
        QTest::mouseClick(heading.link(), Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // The full dashboard yields three timeline rows in order: the next lesson, the due reviews and
    // the one deadline. Each row switches the ShellStore's destination. Only the lesson row also
    // pushes a detail route, keeping the lesson id with its space, and the deadline row leaves the
    // path empty.
    void timelineRowsOpenTheirTargets()
    {
        ShellStore shell;
        HomeContent content(shell, {});
        content.resize(1100, 900);
        content.show();
        content.setData(dashboard(fullDashboard), HomeDigest(dashboard(fullDashboard), fixedClock));
        auto *rail = content.findChild<HomeTimelineRail *>();
        QVERIFY(rail);
        const auto &rows = rail->rowButtons();
        QCOMPARE(rows.size(), std::size_t(3));

        QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(rows[0]->width() - 5, 5)); // empty space counts
        QCOMPARE(shell.destination(), AppDestination::Courses);
        QVERIFY(shell.path() == std::vector<DetailRoute>{DetailRoute::lesson(QStringLiteral("l 1"))});
        rows[1]->click();
        QCOMPARE(shell.destination(), AppDestination::Review);
        rows[2]->click();
        QCOMPARE(shell.destination(), AppDestination::Deadlines);
        QVERIFY(shell.path().empty());
        QCOMPARE(rows[2]->accessibleName(), QStringLiteral("Deadline 实验报告一"));
        // The row's chevron is a label found by its object name, fixed at 15 by 15.
        QCOMPARE(rows[0]->findChild<QLabel *>(QStringLiteral("homeTimelineChevron"))->size(), QSize(15, 15));
    }

    // With nothing scheduled the rail is not built at all; an empty-state widget stands in its
    // place, and its button sends the shell to Courses.
    void emptyTimeline()
    {
        ShellStore shell;
        HomeContent content(shell, {});
        content.resize(1100, 900);
        content.show();
        content.setData(dashboard("{}"), HomeDigest(dashboard("{}"), fixedClock));
        QVERIFY(!content.findChild<HomeTimelineRail *>());
        auto *empty = content.findChild<HomeTimelineEmpty *>();
        QVERIFY(empty);
        QCOMPARE(empty->title(), QStringLiteral("今天还没有安排"));
        QCOMPARE(empty->coursesButton()->title(), QStringLiteral("去看课程"));
        QTest::mouseClick(empty->coursesButton(), Qt::LeftButton);
        QCOMPARE(shell.destination(), AppDestination::Courses);
        // No courses: no mastery heading, no grid.
        QVERIFY(content.findChildren<HomeMasteryCard *>().isEmpty());
    }

    void masteryGrid()
    {
        ShellStore shell;
        HomeContent content(shell, {});
        content.setData(dashboard(fullDashboard), HomeDigest(dashboard(fullDashboard), fixedClock));
        // Cards follow the dashboard's course order. The first course's own progress is 10, yet
        // its card shows its week mastery, so where a course has week points they take precedence
        // over its progress.
        const QList<HomeMasteryCard *> cards = content.findChildren<HomeMasteryCard *>();
        QCOMPARE(cards.size(), 3);
        // 13 of 10 is 130 %, shown as 100; 1 of 4 rounds to 25; the third has only its progress.
        QCOMPARE(cards[0]->percentLabel()->text(), QStringLiteral("100%"));
        QCOMPARE(cards[0]->accessibleName(), QStringLiteral("药理学 掌握度 100%"));
        // The bar takes the shown percent as a fraction, 100% being 1.0.
        QCOMPARE(cards[0]->bar()->value(), 1.0);
        QCOMPARE(cards[1]->percentLabel()->text(), QStringLiteral("25%"));
        QCOMPARE(cards[2]->percentLabel()->text(), QStringLiteral("55%"));
        cards[1]->click();
        QVERIFY(shell.path() == std::vector<DetailRoute>{DetailRoute::course(QStringLiteral("c2"))});
        // Built directly with a negative percent, a card clamps the shown figure to 0.
        HomeMasteryCard below(Course{}, -5, SubjectTone::at(0));
        QCOMPARE(below.percentLabel()->text(), QStringLiteral("0%"));
    }

    // The week carries one day, yet the card always has seven columns. The first is marked today,
    // so its label is ExtraBold while the next is Bold. The ring reads 0 until the card is shown,
    // then sweeps to the mastery of 60 as 0.6.
    void weekCard()
    {
        AnimationClock animations;
        std::vector<HomeWeekBar> bars = HomeDigest(dashboard(fullDashboard), fixedClock).bars;
        HomeWeekCard card(60, QStringLiteral("不错"), bars);
        QCOMPARE(card.columns().size(), std::size_t(7));
        QCOMPARE(toolTipText(card.columns()[0]), QStringLiteral("周一 复习 3 次"));
        QCOMPARE(card.columns()[0]->accessibleName(), QStringLiteral("周一 3 次"));
        QCOMPARE(card.columns()[0]->label()->font().weight(), QFont::ExtraBold);
        QCOMPARE(card.columns()[1]->label()->font().weight(), QFont::Bold);
        QCOMPARE(card.ring()->ringValue(), 0.0);

        card.show();
        // After 550 ms the sweep is partway; by 1150 ms it has settled exactly on 0.6.
        animations.advanceBy(std::chrono::milliseconds(550));
        QVERIFY(card.ring()->ringValue() > 0.3 && card.ring()->ringValue() < 0.6);
        animations.advanceBy(std::chrono::milliseconds(600));
        QCOMPARE(card.ring()->ringValue(), 0.6);

        // Raising the second bar from its 6-pixel floor to 40 while moving the ring from 0.6 to
        // 0.75: both animate from their current values rather than jumping, and both have settled
        // within 1000 ms of setData.
        bars[1].height = 40;
        card.setData(75, QStringLiteral("更好"), bars);
        animations.advanceBy(std::chrono::milliseconds(300));
        QVERIFY(card.ring()->ringValue() > 0.6 && card.ring()->ringValue() < 0.75);
        QVERIFY(card.columns()[1]->drawnHeight() > 6 && card.columns()[1]->drawnHeight() < 40);
        animations.advanceBy(std::chrono::milliseconds(700));
        QCOMPARE(card.ring()->ringValue(), 0.75);
        QCOMPARE(card.columns()[1]->drawnHeight(), 40.0);
        QCOMPARE(card.summaryText()->text(), QStringLiteral("更好"));
    }

    // With reduce motion on, no clock is advanced, yet the ring already sits at 0.6 on show, and
    // later values for the ring and the bars apply at once.
    void weekCardWithReducedMotion()
    {
        AnimationClock animations;
        ReduceMotion::setOn(true);
        std::vector<HomeWeekBar> bars = HomeDigest(dashboard("{}"), fixedClock).bars;
        HomeWeekCard card(60, QStringLiteral("x"), bars);
        card.show();
        QCOMPARE(card.ring()->ringValue(), 0.6);
        bars[0].height = 74;
        card.setData(80, QStringLiteral("x"), bars);
        QCOMPARE(card.ring()->ringValue(), 0.8);
        QCOMPARE(card.columns()[0]->drawnHeight(), 74.0);
    }

    // The first activity has an author, so its line reads author · text; the second has none and
    // shows the text alone. With no timestamp in the fixture, its age label holds the expected
    // fixed text. A row with a post id opens that post; one with an empty post id goes to
    // Community and clears the path.
    void chatter()
    {
        ShellStore shell;
        HomeContent content(shell, {});
        content.setData(dashboard(fullDashboard), HomeDigest(dashboard(fullDashboard), fixedClock));
        auto *card = content.findChild<HomeChatterCard *>();
        QVERIFY(card);
        QCOMPARE(card->rows().size(), std::size_t(2));
        QCOMPARE(card->rows()[0]->lineText()->text(), QStringLiteral("作者 · 明天一起复习吗"));
        QCOMPARE(card->rows()[1]->lineText()->text(), QStringLiteral("有人吗"));
        QCOMPARE(card->rows()[1]->ageLabel()->text(), QStringLiteral("刚刚"));
        card->rows()[0]->click();
        QVERIFY(shell.path() == std::vector<DetailRoute>{DetailRoute::post(QStringLiteral("p1"))});
        card->rows()[1]->click();
        QCOMPARE(shell.destination(), AppDestination::Community);
        QVERIFY(shell.path().empty());

        // The author counts when present, even empty: its colours come from that text.
        Dashboard::Activity blankAuthor{QStringLiteral("a"),  {}, QString(), QStringLiteral("甲"), {},
                                        QStringLiteral("嗨"), {}};
        QCOMPARE(HomeChatterRow::text(blankAuthor), QStringLiteral("嗨"));

        // With no activities the card shows an empty-state label with a line spacing of 3.0 and
        // builds no rows.
        HomeChatterCard empty(
            {}, {}, [](const Dashboard::Activity &) {}, [] {});
        QVERIFY(empty.emptyLabel());
        QCOMPARE(empty.emptyLabel()->text(), QStringLiteral("还没有同学发动态，去打个招呼吧。"));
        QCOMPARE(empty.emptyLabel()->lineSpacing(), 3.0);
        QVERIFY(empty.rows().empty());
    }

    // 400 copies of one CJK character in a 360-wide card wrap well past three lines. The text is
    // clamped to three, the third ending in an ellipsis (U+2026), and the widget is given at least
    // the height those three lines need.
    void longChatterLineIsCutAfterThreeLines()
    {
        const std::string line = QString(400, QChar(u'字')).toStdString();
        const Dashboard board =
            dashboard(("{'activities':[{'id':'a1','post_id':'','initials':'匿','text':'" + line + "'}]}").c_str());
        HomeChatterCard card(
            *board.activities, {}, [](const Dashboard::Activity &) {}, [] {});
        card.resize(360, 600);
        card.show();
        ClampedText *text = card.rows().front()->lineText();
        // Layout gives the text its width only after showing, so the check retries until it has
        // one.
        QTRY_VERIFY(text->width() > 0);
        const QStringList lines = text->linesAt(text->width());
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(text->height() >= text->heightForWidth(text->width()));
    }

    // HomeContent builds the card once and updates it in place, so the same pointer is checked
    // across three dashboards: synced, running and failed. Clicking the idle card calls the sync
    // callback passed to HomeContent.
    void moodleCardFollowsTheDigestAndTheShell()
    {
        AnimationClock animations;
        ShellStore shell;
        int syncs = 0;
        HomeContent content(shell, [&] { ++syncs; });
        content.resize(1100, 900);
        content.show();
        content.setData(dashboard("{'moodle':{'last_synced_at':'2026-12-13T23:00:00Z'}}"),
                        HomeDigest(dashboard("{'moodle':{'last_synced_at':'2026-12-13T23:00:00Z'}}"), fixedClock));
        HomeMoodleCard *card = content.moodleCard();
        QTRY_VERIFY(card->isVisible()); // a child added to a shown parent shows on the next turn
        QVERIFY(card->isEnabled());
        QVERIFY(!card->isSpinning());
        QCOMPARE(toolTipText(card), QStringLiteral("同步 Moodle"));
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(syncs, 1);
        QCOMPARE(card->iconColor(), Organic::accent2);

        const char *running = "{'moodle':{'job':{'state':'running','progress':42,'message':'正在同步 1/2 门课程'}}}";
        // While a job runs the card is disabled and spinning, the title carries the job's progress
        // and the tooltip its message. Hovering does not light it, and a click does not reach the
        // callback, so syncs stays 1.
        content.setData(dashboard(running), HomeDigest(dashboard(running), fixedClock));
        QVERIFY(!card->isEnabled());
        QVERIFY(card->isSpinning());
        QCOMPARE(card->titleLabel()->text(), QStringLiteral("正在同步 Moodle · 42%"));
        QCOMPARE(toolTipText(card), QStringLiteral("正在同步 1/2 门课程"));
        card->hover()->setHovering(true);
        QVERIFY(!card->isLit());
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(syncs, 1);

        const char *failed = "{'moodle':{'job':{'state':'failed'}}}";
        // After a failed job the card is enabled again and stops spinning. With the hover still
        // set from the running step it is lit, and its icon turns to the accent colour.
        content.setData(dashboard(failed), HomeDigest(dashboard(failed), fixedClock));
        QVERIFY(card->isEnabled());
        QVERIFY(!card->isSpinning());
        QVERIFY(card->isLit());
        QCOMPARE(card->iconColor(), Organic::accent);
    }

    // The Moodle card rises under the pointer over the hover's 0.2 s, not at once, and settles
    // back the same way.
    void moodleCardHoverGlides()
    {
        AnimationClock animations;
        HomeMoodleCard card(QStringLiteral("Moodle"), QStringLiteral("刚刚同步"), std::nullopt, false, false);
        card.resize(320, 90);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // At rest the card has the surface colour and no shadow.
        QCOMPARE(card.background(), Organic::surface);
        QCOMPARE(card.shadow(), Organic::Shadow::none());

        // Hovering marks the card lit at once, but its colour and shadow only start to move.
        // Halfway through hoverMs both sit strictly between their rest and hover values, and
        // settle lands on neutral100 with the small shadow.
        card.hover()->setHovering(true);
        QVERIFY(card.isLit());
        QCOMPARE(card.background(), Organic::surface);
        animations.advanceBy(std::chrono::milliseconds(HomeMoodleCard::hoverMs / 2));
        QVERIFY(card.background() != Organic::surface && card.background() != Organic::neutral100);
        QVERIFY(card.shadow().color.alphaF() > 0 && card.shadow().color.alphaF() < Organic::shadowSm.color.alphaF());
        animations.settle();
        QCOMPARE(card.background(), Organic::neutral100);
        QCOMPARE(card.shadow(), Organic::shadowSm);

        card.hover()->setHovering(false);
        // Leaving hover runs the same glide in reverse.
        animations.advanceBy(std::chrono::milliseconds(HomeMoodleCard::hoverMs / 2));
        QVERIFY(card.background() != Organic::surface && card.background() != Organic::neutral100);
        animations.settle();
        QCOMPARE(card.background(), Organic::surface);
        QCOMPARE(card.shadow(), Organic::Shadow::none());
    }

    // A sync that ends stops the turn, and the icon eases back to rest the short way round
    // instead of jumping there. With reduce motion the icon never turns, and stays at rest.
    void moodleIconComesToRest_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    void moodleIconComesToRest()
    {
        QFETCH(bool, reduced);
        AnimationClock animations;
        ReduceMotion::setOn(reduced);
        // The fourth argument true starts the card syncing, as the isSpinning check below
        // confirms. Under reduce motion it reports not spinning, and the angle never leaves 0.
        HomeMoodleCard card(QStringLiteral("正在同步 Moodle"), QString(), std::nullopt, true, false);
        card.resize(320, 90);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Two fifths of a turn: the short way back is backwards.
        animations.advanceBy(std::chrono::milliseconds(HomeMoodleCard::turnMs * 2 / 5));
        QCOMPARE(card.isSpinning(), !reduced);
        if (reduced) {
            QCOMPARE(card.iconAngle(), 0.0);
            animations.settle();
            QCOMPARE(card.iconAngle(), 0.0);
            return;
        }
        // At constant speed two fifths of a turn is 144 degrees; the range 100 to 180 allows for
        // easing.
        const qreal turned = card.iconAngle();
        QVERIFY2(turned > 100 && turned < 180, qPrintable(QString::number(turned)));

        // Ending the sync stops the spin but keeps the angle. Halfway through settleMs it lies
        // between 0 and where it stopped, so it is turning back toward 0, and settle brings it to
        // exactly 0.
        card.setData(QStringLiteral("Moodle 已同步"), QString(), std::nullopt, false, false);
        QVERIFY(!card.isSpinning());
        QCOMPARE(card.iconAngle(), turned); // not at once
        animations.advanceBy(std::chrono::milliseconds(HomeMoodleCard::settleMs / 2));
        QVERIFY(card.iconAngle() > 0 && card.iconAngle() < turned);
        animations.settle();
        QCOMPARE(card.iconAngle(), 0.0);
    }

    // The ring sweeps from empty each time the card is shown again, not only the first time.
    void ringSweepsEachTimeTheCardIsShown()
    {
        // Each pass hides the card after settling; the next show must start the ring from 0 again
        // and reach 0.6 only through the sweep.
        AnimationClock animations;
        std::vector<HomeWeekBar> bars = HomeDigest(dashboard("{}"), fixedClock).bars;
        HomeWeekCard card(60, QStringLiteral("x"), bars);
        for (int showing = 0; showing < 2; ++showing) {
            card.show();
            QCOMPARE(card.ring()->ringValue(), 0.0);
            animations.advanceBy(std::chrono::milliseconds(HomeMasteryRing::firstSweepMs / 2));
            QVERIFY(card.ring()->ringValue() > 0 && card.ring()->ringValue() < 0.6);
            animations.settle();
            QCOMPARE(card.ring()->ringValue(), 0.6);
            card.hide();
        }
    }

    // The percent stands on the name's first line, for a name of one line or of two.
    void masteryPercentOnTheFirstBaseline_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("one line") << QStringLiteral("药理学");
        QTest::newRow("two lines") << QString(40, QChar(u'药'));
    }

    void masteryPercentOnTheFirstBaseline()
    {
        QFETCH(QString, name);
        Course course;
        course.id = QStringLiteral("c1");
        course.name = name;
        HomeMasteryCard card(course, 85, SubjectTone::at(0));
        // heightForWidth is used when it gives a positive height for 300; otherwise the card gets
        // 120.
        card.resize(300, card.heightForWidth(300) > 0 ? card.heightForWidth(300) : 120);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *text = card.findChild<ClampedText *>();
        QTRY_VERIFY(text->width() > 0);
        // At 300 wide the three-character name is expected on one line and the forty-character one
        // on two.
        QCOMPARE(text->linesAt(text->width()).size(), name.size() > 10 ? 2 : 1);
        COMPARE_BASELINES(text, card.percentLabel(), &card);
    }
};

ORVANE_TEST_MAIN(TestHomeCards)
#include "tst_homecards.moc"
