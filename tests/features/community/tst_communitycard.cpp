/*
 * Drives the post card, the chip flow layout, the side rail, the people card and the person row
 * offscreen. Each test builds the widget directly and passes in Actions callbacks that record what
 * the card asks for, then reads back buttons, menus, texts or pixels. init switches reduce-motion
 * off before every test, because one test turns it on. Where a spring animation matters, an
 * AnimationClock is advanced by hand.
 */
#include "app/MediaLinks.h"
#include "app/ReduceMotion.h"
#include "common/AnimationClock.h"
#include "common/ScreenProbe.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/HoverState.h"
#include "design/PillButton.h"
#include "design/text/ClampedText.h"
#include "features/community/CommunityFlowLayout.h"
#include "features/community/CommunityPostCard.h"
#include "features/community/CommunityRail.h"
#include "features/community/CommunitySupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

using namespace std::chrono_literals;

namespace {

// The first count is the likes, which the like button shows as 4; the other counts are not read
// here.
Post samplePost(const QString &body = QStringLiteral("复习 #药理"))
{
    Post post;
    post.id = QStringLiteral("p_1");
    post.body = body;
    post.author.id = QStringLiteral("u_author");
    post.author.name = QStringLiteral("宋嘉禾");
    post.author.initials = QStringLiteral("宋");
    post.counts = {4, 3, 1, 2};
    return post;
}

// Separators are skipped so that a menu compares as its item texts alone.
QStringList menuTexts(const CommunityPostCard &card)
{
    QStringList texts;
    for (QAction *action : card.menu()->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

} // namespace

// The post card, its chips' layout and the side rail, offscreen.
class TestCommunityCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // likeAndBookmarkButtons leaves reduce-motion on, so it is reset before each test to keep the
    // others on animated behaviour.
    void init() { ReduceMotion::setOn(false); }

    // The like: heart, tint, help and a spring to 1.15, and the way back; the bookmark never
    // shows a number.
    void likeAndBookmarkButtons()
    {
        // The clock drives the like spring by hand: advanceBy catches it mid-flight, and settle
        // brings it to rest.
        AnimationClock clock;
        QStringList asked;
        CommunityPostCard::Actions actions;
        // Records the kind with its requested state, e.g. "likes on" for a click on an unliked
        // heart.
        actions.interact = [&](const QString &kind, bool active) {
            asked << kind + (active ? QStringLiteral(" on") : QStringLiteral(" off"));
        };
        // The third argument is true here; with false, as in leavesOutWhatIsNotThere, the card has
        // no like button.
        CommunityPostCard card(samplePost(), false, true, actions, MediaLinks::figureSource());
        auto *like = child<PostActionButton>(&card, "communityLikeButton");
        auto *bookmark = child<PostActionButton>(&card, "communityBookmarkButton");
        QCOMPARE(like->toolTip(), QStringLiteral("喜欢"));
        QCOMPARE(like->symbol(), QStringLiteral("heart"));
        QCOMPARE(like->count(), std::optional<qint64>(4));
        QCOMPARE(bookmark->count(), std::nullopt);
        QCOMPARE(bookmark->accessibleName(), QStringLiteral("收藏"));
        QCOMPARE(like->accessibleName(), QStringLiteral("喜欢，4"));

        // The click only reports the wish through interact; the liked look checked below comes
        // from setPost.
        QTest::mouseClick(like, Qt::LeftButton);
        QCOMPARE(asked, QStringList{QStringLiteral("likes on")});

        Post liked = samplePost();
        liked.viewer.liked = true;
        liked.counts.likes = 5;
        card.setPost(liked);
        // Comparing pointers proves that setPost updates the same button instead of rebuilding it.
        QCOMPARE(child<PostActionButton>(&card, "communityLikeButton"), like); // updated in place
        QCOMPARE(like->toolTip(), QStringLiteral("取消喜欢"));
        QCOMPARE(like->symbol(), QStringLiteral("heart.fill"));
        QCOMPARE(like->tint(), Organic::accent);
        QCOMPARE(like->count(), std::optional<qint64>(5));
        // 50 ms in, the scale must be above 1 yet not at emphasisScale, which shows that it is
        // animating rather than jumping.
        clock.advanceBy(50ms);
        QVERIFY(like->symbolScale() > 1.0 && like->symbolScale() != PostActionButton::emphasisScale);
        clock.settle();
        QCOMPARE(like->symbolScale(), PostActionButton::emphasisScale);

        // With reduce-motion on, returning to an unliked post sets the scale straight to 1.0
        // without the clock advancing.
        ReduceMotion::setOn(true);
        card.setPost(samplePost());
        QCOMPARE(like->symbolScale(), 1.0);
        QCOMPARE(like->toolTip(), QStringLiteral("喜欢"));
    }

    // "私信" only on someone else's post with a message action; "删除动态" only on one's own
    // with a delete action.
    void ownPostHasNoMessagePill_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<bool>("withRemove");
        QTest::addColumn<bool>("pill");
        QTest::addColumn<QStringList>("menu");
        const QStringList shared{QStringLiteral("复制链接"), QStringLiteral("举报")};
        // Row two drops the pill because there is no message action; row four shows that an own
        // post without a remove action gets only the shared items.
        QTest::newRow("someone else's") << false << true << true << true << shared;
        QTest::newRow("someone else's, no message") << false << false << true << false << shared;
        QTest::newRow("own") << true << true << true << false << (shared + QStringList{QStringLiteral("删除动态")});
        QTest::newRow("own, no delete") << true << true << false << false << shared;
    }
    void ownPostHasNoMessagePill()
    {
        QFETCH(bool, own);
        QFETCH(bool, withMessage);
        QFETCH(bool, withRemove);
        QFETCH(bool, pill);
        QFETCH(QStringList, menu);
        CommunityPostCard::Actions actions;
        // An action that is not set stays empty, so the card must leave out the matching pill or
        // menu item.
        if (withMessage)
            actions.message = [] {};
        if (withRemove)
            actions.remove = [] {};
        CommunityPostCard card(samplePost(), own, true, actions, MediaLinks::figureSource());
        // named returns null for a missing widget, so the pill's presence is compared as a bool.
        QCOMPARE(named<QAbstractButton>(&card, QStringLiteral("communityMessagePill")) != nullptr, pill);
        QCOMPARE(menuTexts(card), menu);
    }

    // No media, no tags, no actions: nothing of them, and no hairline.
    void leavesOutWhatIsNotThere()
    {
        // The false third argument and empty Actions leave the card with no actions at all, hence
        // no like button.
        CommunityPostCard card(samplePost(QStringLiteral("纯文字")), false, false, {}, MediaLinks::figureSource());
        QVERIFY(!named<QWidget>(&card, QStringLiteral("communityMediaGrid")));
        QVERIFY(!named<QWidget>(&card, QStringLiteral("communityPostTags")));
        QVERIFY(!named<QWidget>(&card, QStringLiteral("communityPostHairline")));
        QVERIFY(!named<QWidget>(&card, QStringLiteral("communityLikeButton")));

        // A tag twice is two chips; the body is plain text.
        CommunityPostCard tagged(samplePost(QStringLiteral("<b>粗</b> #a #a")), false, true, {},
                                 MediaLinks::figureSource());
        // "#a" written twice yields two chips, and the first chip's tooltip reads "只看 #a".
        QCOMPARE(tagged.findChildren<CommunityTagChip *>().size(), 2);
        QVERIFY(showsPlainToolTip(tagged.findChildren<CommunityTagChip *>().front(), QStringLiteral("只看 #a")));
        // The markup stays literal text, which shows the body is not rendered as rich text.
        QCOMPARE(child<QTextEdit>(&tagged, "communityPostBody")->toPlainText(), QStringLiteral("<b>粗</b> #a #a"));
    }

    // An empty body keeps its block; a long name and meta line take one line each, cut with an
    // ellipsis, so a narrow card stays as narrow as it is given.
    void bodyAndHeaderKeepTheirShape()
    {
        // An empty QString body must still give the text block a positive height.
        CommunityPostCard empty(samplePost(QString()), false, true, {}, MediaLinks::figureSource());
        auto *body = named<QTextEdit>(&empty, QStringLiteral("communityPostBody"));
        QVERIFY(body);
        QVERIFY(body->sizeHint().height() > 0);

        Post post = samplePost();
        // 40 extra characters make the name and programme wider than any line that fits in 360 px.
        post.author.name = QStringLiteral("一位名字长得出奇的同学") + QString(40, QChar(u'长'));
        post.author.program = QStringLiteral("药学专业的一个很长很长的方向") + QString(40, QChar(u'向'));
        post.author.yearLabel = QStringLiteral("大三");
        CommunityPostCard card(post, false, true, {}, MediaLinks::figureSource());
        constexpr int narrow = 360;
        // If minimumSizeHint exceeded 360, a layout could not make the card this narrow; the
        // failure message prints the width.
        QVERIFY2(card.minimumSizeHint().width() <= narrow, qPrintable(QString::number(card.minimumSizeHint().width())));
        // heightForWidth may be zero or negative for a widget without height-for-width, so 400 is
        // used instead.
        card.resize(narrow, card.heightForWidth(narrow) > 0 ? card.heightForWidth(narrow) : 400);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        for (const char *name : {"communityPostAuthor", "communityPostMeta"}) {
            auto *line = child<ClampedText>(&card, name);
            // linesAt gives the lines as wrapped at that width; exactly one, ending in U+2026,
            // shows a one-line clamp.
            const QStringList lines = line->linesAt(line->width());
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.front().endsWith(QChar(0x2026)), qPrintable(lines.front()));
            // Staying under two font lines rules out a second line hidden beneath the first.
            QVERIFY(line->height() < 2 * QFontMetrics(line->font()).height());
        }
    }

    // The author's name and the meta line stand as one block centred on the avatar beside them.
    void headerTextsCentreOnTheAvatar()
    {
        CommunityPostCard card(samplePost(), false, true, {}, MediaLinks::figureSource());
        card.resize(640, card.heightForWidth(640) > 0 ? card.heightForWidth(640) : 400);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // offCentre returns an empty string when the two texts sit centred as a block on the
        // avatar, and a description otherwise.
        const QString off = offCentre(child<QWidget>(&card, QStringLiteral("communityPostAvatar")),
                                      {child<ClampedText>(&card, QStringLiteral("communityPostAuthor")),
                                       child<ClampedText>(&card, QStringLiteral("communityPostMeta"))},
                                      1, &card);
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }

    // "删除动态" is written in the warning colour, the other items are not.
    void deleteItemIsDrawnAsDestructive()
    {
        CommunityPostCard::Actions actions;
        actions.remove = [] {};
        CommunityPostCard card(samplePost(), true, true, actions, MediaLinks::figureSource());
        // Hiding the icons keeps coloured symbols from counting as warm pixels.
        QMenu *menu = card.menu();
        // The symbols are left out, so only the texts are read.
        for (QAction *action : menu->actions())
            action->setIconVisibleInMenu(false);
        menu->adjustSize();
        const QImage drawn = menu->grab().toImage();
        // Counts the pixels in the action's row whose red exceeds blue by more than 60 and green
        // by more than 40, or returns -1 when no action has that text. Coordinates are scaled from
        // widget to grab size, so at a pixel ratio of 2 widget x 10 reads pixel 20.
        const auto warm = [&](const QString &text) {
            for (QAction *action : menu->actions()) {
                if (action->text() != text)
                    continue;
                const QRect row = menu->actionGeometry(action);
                int count = 0;
                for (int y = row.top(); y <= row.bottom(); ++y)
                    for (int x = row.left(); x <= row.right(); ++x) {
                        const QColor pixel =
                            drawn.pixelColor(x * drawn.width() / menu->width(), y * drawn.height() / menu->height());
                        count += pixel.red() - pixel.blue() > 60 && pixel.red() - pixel.green() > 40;
                    }
                return count;
            }
            return -1;
        };
        // More than 10 warm pixels for the delete item and none for the others separates a warning
        // colour from anti-aliasing noise.
        QVERIFY2(warm(QStringLiteral("删除动态")) > 10, qPrintable(QString::number(warm(QStringLiteral("删除动态")))));
        QCOMPARE(warm(QStringLiteral("举报")), 0);
        QCOMPARE(warm(QStringLiteral("复制链接")), 0);
    }

    // Copying puts exactly the link on the clipboard and says so.
    void copyLink()
    {
        QStringList toasts;
        CommunityPostCard::Actions actions;
        actions.toast = [&](const QString &text) { toasts << text; };
        CommunityPostCard card(samplePost(), false, true, actions, MediaLinks::figureSource());
        // Seeding "before" ensures a copy that did nothing cannot pass.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The first action is "复制链接", as the menu order in ownPostHasNoMessagePill_data shows.
        card.menu()->actions().front()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), CommunityLinks::postURL(QStringLiteral("p_1"))->toString());
        QCOMPARE(toasts, QStringList{QStringLiteral("链接已复制")});
    }

    void metaLine()
    {
        Post post = samplePost();
        // The post is 10 seconds older than now, which shows as "刚刚"; adding a programme without a
        // year prefixes "药学 · ".
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-15T09:00:00Z"), Qt::ISODate);
        post.createdAt = QStringLiteral("2026-12-15T08:59:50Z");
        QCOMPARE(CommunityPostCard::metaLine(post, now), QStringLiteral("刚刚"));
        post.author.program = QStringLiteral("药学");
        post.author.yearLabel = QString();
        QCOMPARE(CommunityPostCard::metaLine(post, now), QStringLiteral("药学 · 刚刚"));
    }

    void flowLayout()
    {
        // Three chip sizes with a spacing of 7 are reused by every case below.
        const QList<QSize> chips{{40, 20}, {60, 24}, {50, 20}};
        // No width: one row.
        QCOMPARE(CommunityFlowLayout::measure(chips, 7, std::nullopt), QSize(40 + 7 + 60 + 7 + 50, 24));
        // Narrower than every chip: one chip a row, rows exactly the spacing apart, overflowing right.
        QCOMPARE(CommunityFlowLayout::measure(chips, 7, 30), QSize(30, 20 + 7 + 24 + 7 + 20));
        const QList<QRect> placed = CommunityFlowLayout::place(chips, 7, QRect(10, 0, 30, 100));
        // Each chip starts at the rect's left edge, 10; the y values are 0, then 0+20+7 = 27, then
        // 27+24+7 = 58.
        QCOMPARE(placed, (QList<QRect>{{10, 0, 40, 20}, {10, 27, 60, 24}, {10, 58, 50, 20}}));
        // Two fit, the third wraps; a row is as tall as its tallest chip.
        QCOMPARE(CommunityFlowLayout::measure(chips, 7, 110), QSize(110, 24 + 7 + 20));
    }

    // The rail: the hot tags' empty text, the study group's two labels, a person's fallback line.
    void rail()
    {
        // An empty store shows the hot tags' empty text and the people card's loading line.
        CommunityStore store;
        CommunityRail rail(store);
        QVERIFY(shows(&rail, HotTagsCard::emptyText()));
        QAbstractButton *group = rail.studyGroup()->button();
        QCOMPARE(group->text(), QStringLiteral("看看小组"));
        // The group button toggles a keyword filter on "学习小组" and switches its own label; a second
        // click clears the filter.
        QTest::mouseClick(group, Qt::LeftButton);
        QCOMPARE(store.filter(), std::optional(CommunityFilter::keyword(QStringLiteral("学习小组"))));
        QCOMPARE(group->text(), QStringLiteral("看全部动态"));
        QTest::mouseClick(group, Qt::LeftButton);
        QCOMPARE(store.filter(), std::nullopt);
        QCOMPARE(group->text(), QStringLiteral("看看小组"));
        QVERIFY(visibleTexts(&rail).contains(QStringLiteral("正在找同学…")));
    }

    // A store change that leaves the people as they were (a like landed) keeps their rows, so the
    // pointer resting on a follow button keeps its hover; a new follow state is shown in place.
    // Other people, or other counts of them, are new rows.
    void peopleRowsStayWhileThePeopleDo()
    {
        const auto person = [](const QString &id, bool following) {
            CommunityPerson shown;
            shown.id = id;
            shown.name = QStringLiteral("同学 ") + id;
            shown.initials = id.left(1);
            shown.following = following;
            return shown;
        };
        using People = Loadable<std::vector<CommunityPerson>>;
        QStringList toggled;
        DiscoverPeopleCard card(
            [] {},
            [&](const CommunityPerson &chosen) {
                toggled << chosen.id + (chosen.following.value_or(false) ? QStringLiteral(" followed") : QString());
            });
        card.setState(People::loaded({person("a", false), person("b", false)}), {});
        const QList<PersonRow *> rows = card.findChildren<PersonRow *>();
        QCOMPARE(rows.size(), 2);
        QPointer<PillButton> hovered = rows[1]->followButton();
        // Setting HoverState directly stands in for a pointer resting on the button.
        auto *hover = hovered->findChild<HoverState *>();
        QVERIFY(hover);
        hover->setHovering(true);

        // The same ids in the same count keep both rows; only b's follow state changes, in place.
        card.setState(People::loaded({person("a", false), person("b", true)}), {QStringLiteral("a")});
        QCOMPARE(card.findChildren<PersonRow *>(), rows);
        QVERIFY(hovered);
        QVERIFY(hover->isHovering());
        QCOMPARE(hovered->title(), QStringLiteral("已关注"));
        QCOMPARE(hovered->toolTip(), QStringLiteral("取消关注"));
        QVERIFY(rows[0]->followButton()->isLoading());
        // The button acts on the person as now shown, followed.
        hovered->click();
        QCOMPARE(toggled, QStringList{QStringLiteral("b followed")});

        // "c" replacing "b" makes new rows; the old ones disappear only after the event loop
        // turns, so QTRY_VERIFY waits for the pointer to clear.
        card.setState(People::loaded({person("a", false), person("c", false)}), {});
        QTRY_VERIFY(!hovered); // the old rows go once the event loop turns
        const QList<PersonRow *> others = card.findChildren<PersonRow *>();
        QCOMPARE(others.size(), 2);
        QVERIFY(shows(&card, QStringLiteral("同学 c")));
    }

    void personProgramme_data()
    {
        QTest::addColumn<std::optional<QString>>("program");
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << std::optional<QString>("药学") << std::optional<QString>("大三")
                              << QStringLiteral("药学 · 大三");
        QTest::newRow("year only") << std::optional<QString>() << std::optional<QString>("大三")
                                   << QStringLiteral("大三");
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>()
                                 << QStringLiteral("Orvane 社区");
        // Empty strings count as missing, giving the same "Orvane 社区" fallback as no values at
        // all.
        QTest::newRow("both empty") << std::optional<QString>("") << std::optional<QString>("")
                                    << QStringLiteral("Orvane 社区");
    }
    void personProgramme()
    {
        QFETCH(std::optional<QString>, program);
        QFETCH(std::optional<QString>, year);
        QFETCH(QString, line);
        CommunityPerson person;
        person.id = QStringLiteral("u");
        person.name = QStringLiteral("李雨桐");
        person.program = program;
        person.yearLabel = year;
        // The static programme text must match what the row actually draws.
        QCOMPARE(PersonRow::programme(person), line);
        PersonRow row(person, false, [] {});
        QVERIFY(shows(&row, line));
        QCOMPARE(row.followButton()->title(), QStringLiteral("关注"));
        // The follow tooltip names the person: "关注 " followed by the name.
        QVERIFY(showsPlainToolTip(row.followButton(), QStringLiteral("关注 李雨桐")));
    }
};

ORVANE_TEST_MAIN(TestCommunityCard)
#include "tst_communitycard.moc"
