/*
 * Builds the gallery's sample widgets: names() lists the keys, and build() turns each key into a
 * newly made widget tree or returns nullptr for any other key. Most samples lay their controls out
 * with row() and column() and wrap them in stage(), which paints the screen background around
 * them. The "screen" sample instead makes a whole page inside a ScreenScroll with a toast laid
 * over it. Transitions are set to zero duration or turned off, and hover() sends a synthetic enter
 * event, so controls show their final or hovered look as soon as they are built.
 */
#include "ControlSamples.h"

#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicCard.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicProgressBar.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"
#include "design/RoundIconButton.h"
#include "design/ScreenHeader.h"
#include "design/ScreenScroll.h"
#include "design/SubjectTone.h"
#include "design/Tag.h"
#include "design/ToastView.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A piece of the screen background with room around its content, so shadows show.
QWidget *stage(QWidget *content, int width = -1)
{
    auto *frame = new QWidget;
    // Without auto-fill the Window colour set below would not be painted, and the frame would show
    // whatever lies behind it.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Organic::bg);
    frame->setPalette(palette);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(28, 24, 28, 28);
    layout->addWidget(content);
    // A width of zero or less, including the default -1, leaves the frame's width to its layout.
    if (width > 0)
        frame->setFixedWidth(width);
    return frame;
}

// Places widgets side by side, centred vertically. The trailing stretch keeps each at its size
// hint and packs them to the left instead of spreading them across the width.
QWidget *row(std::initializer_list<QWidget *> widgets, int spacing = 14)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return holder;
}

// Stacks widgets vertically with no trailing stretch. Callers that pass an empty list fill it
// later through layout(), and the static_casts to QVBoxLayout elsewhere rely on this function
// creating one.
QWidget *column(std::initializer_list<QWidget *> widgets, int spacing = 14)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return holder;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    // Plain-text format makes text containing markup-like characters show literally instead of
    // being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(OrganicFont::body(11.5, QFont::Normal));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Organic::neutral600);
    label->setPalette(palette);
    return label;
}

// Sends an enter event straight to the widget at local point (4, 4), so controls that react to
// entering draw their hovered look with no real pointer over them. sendEvent is synchronous, so
// the look is set before hover returns.
void hover(QWidget *widget)
{
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(widget, &enter);
}

} // namespace

// The order here is the order samples are listed in. Every name needs a matching branch in
// build(), which returns nullptr for any name it does not know.
QStringList ControlSamples::names()
{
    return {QStringLiteral("screen"),  QStringLiteral("header"),   QStringLiteral("fields"),
            QStringLiteral("editor"),  QStringLiteral("buttons"),  QStringLiteral("round-buttons"),
            QStringLiteral("tags"),    QStringLiteral("toggles"),  QStringLiteral("cards"),
            QStringLiteral("avatars"), QStringLiteral("progress"), QStringLiteral("states"),
            QStringLiteral("toast"),   QStringLiteral("tones"),    QStringLiteral("icons")};
}

QWidget *ControlSamples::build(const QString &name)
{
    if (name == QStringLiteral("screen")) {
        // Starts as an empty column so the header, card grid and empty state can be added one by
        // one through its layout.
        auto *content = column({}, 22);
        auto *layout = static_cast<QVBoxLayout *>(content->layout());
        auto *trailing = row({new PillTextField(QStringLiteral("搜索课程"), QStringLiteral("magnifyingglass"), 240),
                              new PillButton(QStringLiteral("同步 Moodle"),
                                             QStringLiteral("arrow.triangle.2.circlepath"), PillButton::Style::Ink)});
        layout->addWidget(new ScreenHeader(QStringLiteral("课程"), QStringLiteral("本学期"),
                                           QStringLiteral("从 Moodle 课件生成的课程与课节。"), trailing));
        auto *cards = new QWidget;
        auto *grid = new QGridLayout(cards);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(18);
        const char *titles[] = {"药理学", "药物化学", "Pharmaceutics 药剂学", "生物化学"};
        // Each card takes SubjectTone::at(i) and goes to row i / 2, column i % 2, giving a 2 × 2
        // grid: 0 → (0, 0), 1 → (0, 1), 2 → (1, 0), 3 → (1, 1).
        for (int i = 0; i < 4; ++i) {
            const SubjectTone tone = SubjectTone::at(i);
            auto *card = new OrganicCard(tone.soft, 28, 20, Organic::Shadow::none());
            // Zero duration applies the lift at once, so the hovered card is already raised when
            // build() returns.
            card->setHoverLift(true)->setDuration(0);
            card->contentLayout()->setSpacing(10);
            card->contentLayout()->addWidget(new Tag(QStringLiteral("第 %1 周").arg(i + 3), Tag::Tone::Outline, true));
            auto *title = new QLabel(QString::fromUtf8(titles[i]));
            title->setTextFormat(Qt::PlainText);
            title->setFont(OrganicFont::heading(22));
            QPalette palette = title->palette();
            palette.setColor(QPalette::WindowText, tone.softInk);
            title->setPalette(palette);
            card->contentLayout()->addWidget(title);
            // The bars fill to 0.25, 0.5, 0.75 and 1.0, so one screen shows four fill levels.
            card->contentLayout()->addWidget(new OrganicProgressBar(0.25 * (i + 1), 8, tone.fill, Organic::neutral100));
            grid->addWidget(card, i / 2, i % 2);
            // Only the second card is hovered, so the page shows a lifted card next to resting
            // ones.
            if (i == 1)
                hover(card);
        }
        layout->addWidget(cards);
        layout->addWidget(
            new EmptyState(QStringLiteral("没有更多课程"), QStringLiteral("连接 Moodle 后，新课程会出现在这里。")));
        auto *scroll = new ScreenScroll(960, content);
        // The toast is parented to the scroll view, not to the content column, so it floats over
        // the page instead of taking a place in the layout.
        auto *toast = new ToastView(QStringLiteral("已开始同步 Moodle"), scroll);
        toast->setTransitionDurations(0, 0);
        toast->present();
        // The geometry assumes the 1180 × 720 size the "screen" sample wants. x = 590 − 232 = 358
        // with width 464 centres the toast, and y = 720 − 118 = 602. Height comes from
        // heightForWidth(464) so wrapped text fits.
        toast->setGeometry(1180 / 2 - 200 - 32, 720 - 28 - 70 - 20, 400 + 64, toast->heightForWidth(464));
        return scroll;
    }
    if (name == QStringLiteral("header")) {
        auto *trailing =
            row({new PillButton(QStringLiteral("新建笔记"), QStringLiteral("note.text"), PillButton::Style::Accent)});
        // One header has only a title and a trailing button, with both optional texts set to
        // nullopt, and the other fills every part, so both ends of the layout are shown.
        return stage(
            column({new ScreenHeader(QStringLiteral("复习"), std::nullopt, std::nullopt,
                                     new PillButton(QStringLiteral("开始"), std::nullopt, PillButton::Style::Ink)),
                    new ScreenHeader(QStringLiteral("笔记本 Notebooks"), QStringLiteral("library 资料"),
                                     QStringLiteral("每门课一本云端笔记，自动保存。"), trailing)},
                   28),
            900);
    }
    if (name == QStringLiteral("fields")) {
        auto *filled = new PillTextField(QStringLiteral("name@stu.fengda.edu.cn"), QStringLiteral("envelope"));
        // The third field has text set, so it shows the filled look next to the two fields that
        // show only their placeholder.
        filled->setText(QStringLiteral("student01@stu.fengda.edu.cn"));
        return stage(column({caption(QStringLiteral("PillTextField：带图标 / 不带图标 / 已填写")),
                             new PillTextField(QStringLiteral("搜索课程名称"), QStringLiteral("magnifyingglass")),
                             new PillTextField(QStringLiteral("不带图标的输入框"), std::nullopt, 320), filled}),
                     560);
    }
    if (name == QStringLiteral("editor")) {
        // Both editors get an empty lambda as their callable argument, so nothing happens when it
        // is invoked in the gallery.
        auto *written = new PillTextEditor(QStringLiteral("写点什么…"), 96, [] {});
        written->setText(QStringLiteral("今天的复习卡片太多了，\n有人一起刷题吗？ Shift+Return 换行。"));
        return stage(column({caption(QStringLiteral("PillTextEditor：空 / 有内容")),
                             new PillTextEditor(QStringLiteral("给同学发消息，Return 发送"), 72, [] {}), written}),
                     560);
    }
    if (name == QStringLiteral("buttons")) {
        auto *rows = column({}, 12);
        // Each style gets one row with a caption taken from its Latin-1 label, then a fixed-width
        // large button, a regular button with an icon, a compact one, and hovered, loading and
        // disabled ones, so every size and state is shown per style.
        const std::pair<PillButton::Style, const char *> styles[] = {
            {PillButton::Style::Accent, "accent"}, {PillButton::Style::Ink, "ink"},
            {PillButton::Style::Soft, "soft"},     {PillButton::Style::Outline, "outline"},
            {PillButton::Style::Sage, "sage"},     {PillButton::Style::Ghost, "ghost"}};
        for (const auto &[style, label] : styles) {
            auto *hovered = new PillButton(QStringLiteral("悬停"), QStringLiteral("sparkles"), style);
            auto *loading = new PillButton(QStringLiteral("正在保存"), QStringLiteral("checkmark"), style);
            loading->setLoading(true);
            auto *disabled = new PillButton(QStringLiteral("不可用"), std::nullopt, style, PillButton::Size::Compact);
            disabled->setEnabled(false);
            auto *large = new PillButton(QStringLiteral("保存并继续"), std::nullopt, style, PillButton::Size::Large);
            large->setFixedWidth(220);
            rows->layout()->addWidget(
                row({caption(QString::fromLatin1(label)), large,
                     new PillButton(QStringLiteral("继续连接 Moodle"), QStringLiteral("arrow.right"), style),
                     new PillButton(QStringLiteral("重新发送"), QStringLiteral("arrow.clockwise"), style,
                                    PillButton::Size::Compact),
                     hovered, loading, disabled}));
            // Only the hovered button of each row gets the synthetic enter event. The others keep
            // their resting look.
            hover(hovered);
        }
        return stage(rows);
    }
    if (name == QStringLiteral("round-buttons")) {
        // The four round buttons differ in fill, icon colour, size (36, 44, 34, 28) and shadow.
        // Only the first is given the extra text argument.
        return stage(row(
            {new RoundIconButton(QStringLiteral("xmark"), Organic::neutral100, Organic::text, 36, Organic::shadowSm,
                                 QStringLiteral("关闭")),
             new RoundIconButton(QStringLiteral("arrow.left"), Organic::text, Organic::neutral100, 44,
                                 Organic::shadowMd),
             new RoundIconButton(QStringLiteral("camera.fill"), Organic::accent, Qt::white, 34,
                                 Organic::Shadow::none()),
             new RoundIconButton(QStringLiteral("bell"), Organic::sage200, Organic::sage800, 28, Organic::shadowSm)}));
    }
    if (name == QStringLiteral("tags")) {
        const std::pair<Tag::Tone, const char *> tones[] = {{Tag::Tone::Accent, "进行中"},
                                                            {Tag::Tone::Sage, "已完成"},
                                                            {Tag::Tone::Neutral, "草稿"},
                                                            {Tag::Tone::Outline, "Outline"},
                                                            {Tag::Tone::Danger, "已逾期"}};
        auto *plain = new QWidget;
        auto *kicker = new QWidget;
        auto *plainRow = new QHBoxLayout(plain);
        auto *kickerRow = new QHBoxLayout(kicker);
        // Both tag rows get zero margins and 10 spacing. The stretches added after the loop keep
        // the tags packed to the left.
        for (auto *layout : {plainRow, kickerRow}) {
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(10);
        }
        for (const auto &[tone, text] : tones) {
            plainRow->addWidget(new Tag(QString::fromUtf8(text), tone, false));
            // The kicker row uses the same text as the plain row for every tone except Outline,
            // which gets its own text.
            kickerRow->addWidget(
                new Tag(tone == Tag::Tone::Outline ? QStringLiteral("new · 新") : QString::fromUtf8(text), tone, true));
        }
        plainRow->addStretch(1);
        kickerRow->addStretch(1);
        return stage(column({caption(QStringLiteral("Tag：普通 / kicker")), plain, kicker,
                             new Eyebrow(QStringLiteral("moodle 同步"), Organic::accent700)}),
                     620);
    }
    if (name == QStringLiteral("toggles")) {
        return stage(
            row({new PillToggle(QStringLiteral("全部"), true), new PillToggle(QStringLiteral("大一"), false),
                 new PillToggle(QStringLiteral("药学"), false), new PillToggle(QStringLiteral("Pharmacy"), false)},
                10));
    }
    if (name == QStringLiteral("cards")) {
        // Each card gets the same eyebrow and a title label and differs only in title and shadow,
        // so cards put side by side compare just the shadow or the hover setting.
        auto makeCard = [](const QString &title, const Organic::Shadow &shadow) {
            auto *card = new OrganicCard(Organic::neutral100, 28, 20, shadow);
            card->contentLayout()->setSpacing(8);
            card->contentLayout()->addWidget(new Eyebrow(QStringLiteral("账号"), Organic::accent700));
            auto *label = new QLabel(title);
            label->setTextFormat(Qt::PlainText);
            label->setFont(OrganicFont::body(14, QFont::DemiBold));
            card->contentLayout()->addWidget(label);
            return card;
        };
        // Both hover-lift cards have no shadow. Only the lifted one is hovered, with zero
        // duration, so it shows the raised end state while the resting one, keeping its default
        // duration, shows the start.
        auto *lifted = makeCard(QStringLiteral("HoverLift：悬停时上浮 2 点"), Organic::Shadow::none());
        lifted->setHoverLift(true)->setDuration(0);
        hover(lifted);
        auto *resting = makeCard(QStringLiteral("HoverLift：静止"), Organic::Shadow::none());
        resting->setHoverLift(true);
        auto *cards = column(
            {makeCard(QStringLiteral("OrganicCard：neutral100，圆角 28，内边距 20，shadowSm"), Organic::shadowSm),
             resting, lifted, makeCard(QStringLiteral("shadowLg"), Organic::shadowLg)},
            26);
        // A shadow is drawn inside the card's parent: the column leaves it room at the bottom.
        cards->layout()->setContentsMargins(0, 0, 0, 80);
        return stage(cards, 620);
    }
    if (name == QStringLiteral("avatars")) {
        // The colours come from AvatarTone::colors(id), so the id picks the tone, not the
        // initials. The last sample puts a long initials string in a small avatar.
        auto avatar = [](const QString &id, const QString &initials, qreal size, bool online) {
            const auto [background, foreground] = AvatarTone::colors(id);
            return new Avatar(initials, std::nullopt, background, foreground, size, online, initials);
        };
        return stage(row({avatar(QStringLiteral("u1"), QStringLiteral("甲"), 28, false),
                          avatar(QStringLiteral("u2"), QStringLiteral("LW"), 40, true),
                          avatar(QStringLiteral("u3"), QStringLiteral("陈"), 56, true),
                          avatar(QStringLiteral("u4"), QStringLiteral("ZH"), 72, false),
                          avatar(QStringLiteral("u5"), QStringLiteral("WWWWWWWW"), 32, false)},
                         16));
    }
    if (name == QStringLiteral("progress")) {
        auto bar = [](double value, qreal height, const QColor &tint) {
            auto *progress = new OrganicProgressBar(value, height, tint, Organic::neutral200);
            // With animation off, each bar is drawn at its given value at once instead of growing
            // toward it.
            progress->setAnimationEnabled(false);
            return progress;
        };
        // Values below 0 and above 1 are included on purpose, beside a nearly empty 0.05 bar, to
        // show how out-of-range input is drawn.
        return stage(
            column({caption(QStringLiteral("−0.3 / 0.5 / 1.7 / 0.05")), bar(-0.3, 8, Organic::accent),
                    bar(0.5, 8, Organic::accent), bar(1.7, 10, Organic::accent2), bar(0.05, 12, Organic::sage700)}),
            420);
    }
    if (name == QStringLiteral("states")) {
        // The first ErrorState gets an empty lambda and the second an empty callable, which its
        // message names as the variant with no retry button. The last EmptyState has an empty
        // second text.
        return stage(
            column({new LoadingState(QStringLiteral("正在载入 Orvane…")),
                    new ErrorState(QStringLiteral("网络好像断开了，检查一下连接再试。"), [] {}),
                    new ErrorState(QStringLiteral("没有重试按钮的错误"), {}),
                    new EmptyState(QStringLiteral("今天没有要复习的卡片"), QStringLiteral("休息一下，明天再来。")),
                    new EmptyState(QStringLiteral("只有标题"), QString())},
                   4),
            560);
    }
    if (name == QStringLiteral("toast")) {
        auto *toast = new ToastView(QStringLiteral("头像已更新"));
        toast->setTransitionDurations(0, 0);
        auto *long_ =
            new ToastView(QStringLiteral("专业信息没保存成功，请检查网络后再试一次；这条提示比较长，会自动换行。"));
        long_->setTransitionDurations(0, 0);
        // The fixed 480 width makes the long message wrap, which the short toast never does.
        long_->setFixedWidth(480);
        auto *holder = stage(column({toast, long_}, 0), 620);
        // Both toasts are presented after they sit in the staged column, and zero durations make
        // them show at once.
        toast->present();
        long_->present();
        return holder;
    }
    if (name == QStringLiteral("tones")) {
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        layout->setSpacing(10);
        // Each of the four tones gets a card in row 0 and an avatar in row 1 of the same column.
        // The avatar ids, including an empty one, show what AvatarTone::colors picks for different
        // ids.
        for (int i = 0; i < 4; ++i) {
            const SubjectTone tone = SubjectTone::at(i);
            auto *card = new OrganicCard(tone.soft, 18, 12, Organic::shadowSm);
            auto *label = new QLabel(QStringLiteral("SubjectTone %1").arg(i));
            label->setFont(OrganicFont::body(12.5, QFont::Bold));
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, tone.softInk);
            label->setPalette(palette);
            card->contentLayout()->addWidget(label);
            card->contentLayout()->addWidget(new OrganicProgressBar(0.6, 8, tone.fill, Organic::neutral100));
            layout->addWidget(card, 0, i);
            const QString id =
                QStringList{QString(), QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("c")}[i];
            const auto [background, foreground] = AvatarTone::colors(id);
            layout->addWidget(new Avatar(QStringLiteral("AT"), std::nullopt, background, foreground, 40), 1, i,
                              Qt::AlignHCenter);
        }
        return stage(grid, 640);
    }
    if (name == QStringLiteral("icons")) {
        auto *grid = new QWidget;
        auto *layout = new QGridLayout(grid);
        layout->setHorizontalSpacing(18);
        layout->setVerticalSpacing(10);
        // Icons are laid out six to a row at row i / 6, column i % 6, so icon 13 goes to row 2,
        // column 1. Each pixmap is drawn at 28 points using the grid's device pixel ratio.
        const QStringList names = OrganicIcon::names();
        for (int i = 0; i < names.size(); ++i) {
            auto *icon = new QLabel;
            icon->setPixmap(OrganicIcon::pixmap(names[i], 28, Organic::text, grid->devicePixelRatioF()));
            auto *label = caption(names[i]);
            label->setFont(OrganicFont::body(9.5, QFont::Normal));
            auto *cell = column({icon, label}, 4);
            // The cast holds because column() always creates a QVBoxLayout. Centring both items
            // keeps short and long names lined up under their icons.
            static_cast<QVBoxLayout *>(cell->layout())->setAlignment(icon, Qt::AlignHCenter);
            static_cast<QVBoxLayout *>(cell->layout())->setAlignment(label, Qt::AlignHCenter);
            layout->addWidget(cell, i / 6, i % 6);
        }
        return stage(grid);
    }
    // Any name not handled above gives nullptr, so callers must check the result before using it.
    return nullptr;
}
