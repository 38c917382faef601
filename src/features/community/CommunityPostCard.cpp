/*
 * Draws one community post as a card: an author header with a menu, the plain body, a media grid,
 * tag chips and an optional row of action buttons. build() makes all of it from m_post under one
 * content widget, which is discarded and rebuilt whole. setPost() rebuilds only when the content
 * differs; otherwise it refreshes links and buttons, while setNow() rewrites just the time line.
 * The card never changes the post itself: clicks go out through the Actions callbacks, each
 * checked before use, and the new state comes back through setPost().
 */
#include "features/community/CommunityPostCard.h"

#include "app/ReduceMotion.h"
#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/Discard.h"
#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicMotion.h"
#include "design/OrganicSurface.h"
#include "design/PlainLabel.h"
#include "design/text/ClampedText.h"
#include "design/text/SelectableText.h"
#include "features/community/CommunityFlowLayout.h"
#include "features/community/CommunityInteraction.h"
#include "features/community/CommunityMediaGrid.h"
#include "features/community/CommunitySupport.h"
#include "support/OrvaneDate.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr qreal cardRadius = 32;
constexpr qreal cardPadding = 22;
constexpr int blockGap = 14;
// The side of the action and menu symbols in pixels; the action buttons' size hints and painting
// are laid out around it.
constexpr qreal actionSymbol = 15;

void paintCapsule(QPainter &painter, const QRectF &rect, const QColor &fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A radius of half the height rounds both ends fully, whatever the width.
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

// "私信": write to the author.
class MessagePill : public FocusRingButton
{
public:
    explicit MessagePill(QWidget *parent = nullptr)
        : FocusRingButton(parent)
        , m_hover(new HoverState(this))
    {
        setObjectName(QStringLiteral("communityMessagePill"));
        setText(QStringLiteral("私信"));
        setToolTip(QStringLiteral("给作者发私信"));
        setCursor(Qt::PointingHandCursor);
        setFont(OrganicFont::fixedBody(12.5, QFont::Bold));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Leaves room for 15 pixels on each side of the text and 8 above and below it.
        return {metrics.horizontalAdvance(text()) + 30, metrics.height() + 16};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half of the 1.5 pen width, so the outline is not clipped at the widget's edge.
        const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        // The fill shows only under the pointer; the outline is drawn either way.
        paintCapsule(painter, shape, m_hover->isHovering() ? Organic::accent200 : Qt::transparent);
        painter.setPen(QPen(Organic::accent300, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.setPen(Organic::accent700);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(painter, QRectF(rect()), OrganicSurface::capsule);
    }

private:
    HoverState *m_hover;
};

// The "more" button: an ellipsis in a circle that opens the post's menu.
class PostMenuButton : public FocusRingButton
{
public:
    explicit PostMenuButton(QMenu *menu, QWidget *parent = nullptr)
        : FocusRingButton(parent)
        , m_hover(new HoverState(this))
    {
        setObjectName(QStringLiteral("communityPostMenu"));
        setToolTip(QStringLiteral("更多操作"));
        setAccessibleName(QStringLiteral("动态操作"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(34, 34);
        // The menu drops down from the button's bottom left corner, mapped to screen coordinates.
        connect(this, &QAbstractButton::clicked, this, [this, menu] { menu->popup(mapToGlobal(rect().bottomLeft())); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_hover->isHovering()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Organic::neutral200);
            painter.drawEllipse(QRectF(rect()));
        }
        const QPixmap symbol =
            OrganicIcon::pixmap(QStringLiteral("ellipsis"), actionSymbol, Organic::neutral500, devicePixelRatioF());
        // Centres the symbol: in the 34 by 34 button it starts at (34 - 15) / 2 = 9.5 on both
        // axes.
        painter.drawPixmap(QPointF((width() - actionSymbol) / 2, (height() - actionSymbol) / 2), symbol);
        paintFocusRing(painter, QRectF(rect()), OrganicSurface::capsule);
    }

private:
    HoverState *m_hover;
};

// The post's menu. Its destructive item ("删除动态") is written in the colour of the design's
// warnings, as its symbol is.
class CommunityPostMenuItems : public QMenu
{
public:
    static constexpr const char *destructive = "communityDestructive";

    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        QMenu::initStyleOption(option, action);
        // Items flagged with the destructive property get their text roles recoloured; all other
        // items keep the style's colours.
        if (action && action->property(destructive).toBool())
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                option->palette.setColor(role, Organic::accent700);
    }
};

// The post's text as a plain document: nothing in it is read as markup.
std::unique_ptr<QTextDocument> bodyDocument(const QString &body)
{
    auto owned = std::make_unique<QTextDocument>();
    QTextDocument &document = *owned;
    document.setDefaultFont(OrganicFont::body(15.5));
    document.setPlainText(body);
    QTextCursor cursor(&document);
    // The colour and line spacing are merged over the whole document after the text is set, so
    // every block and character takes them.
    cursor.select(QTextCursor::Document);
    QTextCharFormat characters;
    characters.setForeground(Organic::neutral800);
    cursor.mergeCharFormat(characters);
    QTextBlockFormat blocks;
    // LineDistanceHeight adds 8 pixels between lines rather than setting the height of a line.
    blocks.setLineHeight(8, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(blocks);
    return owned;
}

} // namespace

// ---------------------------------------------------------------------------------------------

PostActionButton::PostActionButton(QWidget *parent)
    : FocusRingButton(parent)
    , m_hover(new HoverState(this))
    , m_spring(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFont(OrganicFont::fixedBody(13, QFont::Bold));
    const OrganicMotion::Spring spring = OrganicMotion::likeSpring();
    m_spring->setDuration(spring.durationMs);
    m_spring->setEasingCurve(spring.curve);
    // Each animation frame sets the symbol's scale and repaints; the button's layout size is not
    // touched.
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
}

void PostActionButton::setLook(const QString &symbol, std::optional<qint64> count, const QColor &tint, bool emphasised,
                               const QString &help)
{
    // Only a change after the first styling counts; the first call has no earlier look to animate
    // from.
    const bool emphasisChanged = m_styled && emphasised != m_emphasised;
    m_symbol = symbol;
    m_count = count;
    m_tint = tint;
    m_emphasised = emphasised;
    setToolTip(help);
    setAccessibleName(count ? help + QStringLiteral("，") + QString::number(*count) : help);
    const qreal target = emphasised ? emphasisScale : 1.0;
    // The first call, or a change under reduced motion, snaps to the target. An unchanged emphasis
    // leaves the scale, and any running spring, alone. Any other change springs from the current
    // scale; liking a post takes the heart from 1.0 to emphasisScale.
    if (!m_styled || !emphasisChanged || ReduceMotion::isOn()) {
        if (!m_styled || emphasisChanged) {
            m_spring->stop();
            m_scale = target;
        }
    } else {
        m_spring->stop();
        m_spring->setStartValue(m_scale);
        m_spring->setEndValue(target);
        m_spring->start();
    }
    m_styled = true;
    // The count's width enters sizeHint(), so a new number can change the button's size.
    updateGeometry();
    update();
}

QSize PostActionButton::sizeHint() const
{
    // Example: 12 on the left, 15 of symbol and 12 on the right make 39. A count adds 6 and its
    // text width, and the height is the larger of 15 and the font height, plus 16.
    int width = 24 + int(actionSymbol);
    if (m_count)
        width += 6 + QFontMetrics(font()).horizontalAdvance(QString::number(*m_count));
    return {width, std::max(int(actionSymbol), QFontMetrics(font()).height()) + 16};
}

void PostActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_hover->isHovering())
        paintCapsule(painter, QRectF(rect()), Organic::neutral200);
    // The symbol's centre stays fixed at 19.5 from the left, so scaling grows it about its middle
    // without pushing the count.
    const QPointF centre(12 + actionSymbol / 2, height() / 2.0);
    const qreal side = actionSymbol * m_scale;
    // The pixmap is made at the scaled side and drawn into a rectangle of that side, so the spring
    // changes its drawn size.
    const QPixmap symbol = OrganicIcon::pixmap(m_symbol, side, m_tint, devicePixelRatioF());
    painter.drawPixmap(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), symbol, symbol.rect());
    if (m_count) {
        painter.setPen(m_tint);
        painter.setFont(font());
        // The count starts at 12 + 15 + 6 = 33, just after the symbol's slot at its unscaled size.
        const QRect textRect(int(12 + actionSymbol + 6), 0, width(), height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, QString::number(*m_count));
    }
    paintFocusRing(painter, QRectF(rect()), OrganicSurface::capsule);
}

// ---------------------------------------------------------------------------------------------

CommunityTagChip::CommunityTagChip(const QString &tag, bool actionable, QWidget *parent)
    : FocusRingButton(parent)
    , m_tag(tag)
    , m_actionable(actionable)
    , m_hover(new HoverState(this))
{
    setObjectName(QStringLiteral("communityTagChip"));
    setText(QStringLiteral("#") + tag);
    setFont(OrganicFont::fixedBody(11.5, QFont::Bold));
    // A chip that is not actionable gets no pointer cursor, no tooltip and no hover colour.
    if (actionable) {
        setCursor(Qt::PointingHandCursor);
        // The tag is the author's text: plain, never markup.
        setToolTip(plainToolTip(QStringLiteral("只看 #") + tag));
    }
}

QSize CommunityTagChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves 11 pixels on each side of the text and 5 above and below it.
    return {metrics.horizontalAdvance(text()) + 22, metrics.height() + 10};
}

void CommunityTagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCapsule(painter, QRectF(rect()), m_actionable && m_hover->isHovering() ? Organic::sage300 : Organic::sage200);
    painter.setPen(Organic::sage700);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    paintFocusRing(painter, QRectF(rect()), OrganicSurface::capsule);
}

// ---------------------------------------------------------------------------------------------

CommunityPostCard::CommunityPostCard(const Post &post, bool isOwn, bool showsActions, Actions actions,
                                     const FigureSource &media, const QDateTime &now, QWidget *parent)
    : OrganicCard(Organic::neutral100, cardRadius, cardPadding, Organic::shadowSm, nullptr, parent)
    , m_post(post)
    , m_isOwn(isOwn)
    , m_showsActions(showsActions)
    , m_actions(std::move(actions))
    , m_media(media)
    , m_now(now)
{
    setObjectName(QStringLiteral("communityPostCard"));
    // The content is made once here; later posts arrive through setPost().
    build();
}

QString CommunityPostCard::metaLine(const Post &post, const QDateTime &now)
{
    QStringList parts;
    // The program and the year label are each skipped when absent or empty; the relative time
    // always comes last, so a post without either shows the time alone.
    for (const std::optional<QString> &part : {post.author.program, post.author.yearLabel})
        if (part && !part->isEmpty())
            parts.append(*part);
    parts.append(OrvaneDate::relative(post.createdAt, now));
    return parts.join(QStringLiteral(" · "));
}

void CommunityPostCard::setPost(const Post &post)
{
    const std::vector<PostMedia> noMedia;
    const std::vector<PostMedia> &media = post.media ? *post.media : noMedia;
    // Compared against the old m_post before it is replaced; a media link signed anew for the same
    // object does not make the content differ.
    const bool sameContent = post.id == m_post.id && post.body == m_post.body &&
                             CommunityMediaGrid::showsSame(media, m_post.media ? *m_post.media : noMedia) &&
                             post.author == m_post.author && post.createdAt == m_post.createdAt;
    const bool sameActions = post.counts == m_post.counts && post.viewer == m_post.viewer;
    // Assigned before build() and updateActions(), which both read m_post.
    m_post = post;
    if (!sameContent) {
        build();
        return;
    }
    // Links signed anew: the pictures on show stay, the viewer opens the new links.
    if (m_grid)
        m_grid->setMedia(media);
    // Only counts or viewer flags changed: the buttons take their new looks without a rebuild.
    if (!sameActions)
        updateActions();
}

void CommunityPostCard::setNow(const QDateTime &now)
{
    m_now = now;
    if (!m_meta)
        return;
    const QString meta = metaLine(m_post, m_now);
    // Setting the text only when it differs spares a relayout on calls where the text stays the
    // same.
    if (meta != m_meta->text())
        m_meta->setText(meta);
}

void CommunityPostCard::build()
{
    // The old content goes, so the pointers into it are cleared; updateActions() and setPost()
    // test m_like and m_grid against null.
    discardWidget(m_content);
    m_comment = m_repost = m_like = m_bookmark = nullptr;
    m_grid = nullptr;
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: who and when, and the menu.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    // The colours come from the author's id, so the same author gets the same tones on every card.
    const auto [background, foreground] = AvatarTone::colors(m_post.author.id);
    auto *avatar = new Avatar(m_post.author.initials, m_post.author.avatarUrl, background, foreground, 44, false,
                              m_post.author.name);
    avatar->setObjectName(QStringLiteral("communityPostAvatar"));
    header->addWidget(avatar);
    // The name and the meta line take one line each, cut short with an ellipsis when the card is
    // narrow, so the menu keeps its place. They stand centred on the avatar as one block, rather
    // than each drawn from the top of a share of the avatar's height.
    auto *who = new QVBoxLayout;
    who->setSpacing(1);
    who->addStretch(1);
    auto *name = new ClampedText(m_post.author.name, OrganicFont::body(15, QFont::Bold), Organic::text, 1);
    name->setObjectName(QStringLiteral("communityPostAuthor"));
    m_meta = new ClampedText(metaLine(m_post, m_now), OrganicFont::body(12), Organic::neutral600, 1);
    m_meta->setObjectName(QStringLiteral("communityPostMeta"));
    who->addWidget(name);
    who->addWidget(m_meta);
    who->addStretch(1);
    header->addLayout(who, 1);

    // The menu is parented to m_content, so a rebuild discards it with the rest of the content.
    m_menu = new CommunityPostMenuItems(m_content);
    m_menu->setObjectName(QStringLiteral("communityPostMenuItems"));
    m_menu->addAction(QIcon(OrganicIcon::pixmap(QStringLiteral("link"), 16, Organic::text)), QStringLiteral("复制链接"),
                      this, &CommunityPostCard::copyLink);
    m_menu->addAction(QIcon(OrganicIcon::pixmap(QStringLiteral("flag"), 16, Organic::text)), QStringLiteral("举报"),
                      this, &CommunityPostCard::report);
    // The delete item appears only on the student's own posts, and only when a remove callback was
    // given.
    if (m_isOwn && m_actions.remove) {
        m_menu->addSeparator();
        QAction *remove = m_menu->addAction(QIcon(OrganicIcon::pixmap(QStringLiteral("trash"), 16, Organic::accent700)),
                                            QStringLiteral("删除动态"), this, [this] { m_actions.remove(); });
        remove->setProperty(CommunityPostMenuItems::destructive, true);
    }
    // The menu button takes no stretch and is centred vertically, so it keeps its place at the
    // header's right.
    header->addWidget(new PostMenuButton(m_menu), 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The body keeps its block when it is empty: a post of photos alone has the same rhythm.
    column->addSpacing(blockGap);
    auto *body = new SelectableText(*bodyDocument(m_post.body));
    body->setObjectName(QStringLiteral("communityPostBody"));
    column->addWidget(body);

    // A post without media gets no grid and no gap, and m_grid stays null.
    if (m_post.media && !m_post.media->empty()) {
        column->addSpacing(blockGap);
        m_grid = new CommunityMediaGrid(*m_post.media, m_media);
        column->addWidget(m_grid);
    }

    const std::vector<QString> tags = m_post.tags();
    if (!tags.empty()) {
        column->addSpacing(blockGap);
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("communityPostTags"));
        auto *flow = new CommunityFlowLayout(7, chips);
        for (const QString &tag : tags) {
            auto *chip = new CommunityTagChip(tag, true);
            // The tag is captured by value, so each chip reports its own tag.
            connect(chip, &QAbstractButton::clicked, this, [this, tag] {
                if (m_actions.tag)
                    m_actions.tag(tag);
            });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }

    if (m_showsActions) {
        // The hairline sits 15 below the item above and lies over the first point of the 14 above
        // the action row.
        column->addSpacing(blockGap + 1);
        auto *hairline = new QWidget;
        hairline->setObjectName(QStringLiteral("communityPostHairline"));
        hairline->setFixedHeight(1);
        hairline->setAutoFillBackground(true);
        QPalette palette = hairline->palette();
        palette.setColor(QPalette::Window, Organic::divider);
        hairline->setPalette(palette);
        column->addWidget(hairline);
        column->addSpacing(blockGap - 1);

        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        const auto action = [this, row](const QString &objectName) {
            auto *button = new PostActionButton;
            button->setObjectName(objectName);
            row->addWidget(button);
            return button;
        };
        // The four buttons sit in this order on the left, with a stretch pushing the pill to the
        // right edge.
        m_comment = action(QStringLiteral("communityCommentButton"));
        m_repost = action(QStringLiteral("communityRepostButton"));
        m_like = action(QStringLiteral("communityLikeButton"));
        m_bookmark = action(QStringLiteral("communityBookmarkButton"));
        connect(m_comment, &QAbstractButton::clicked, this, [this] {
            if (m_actions.open)
                m_actions.open();
        });
        // Each click sends the opposite of the flag the post holds now; the card waits for
        // setPost() to show the result.
        const auto interact = [this](const QString &kind, bool active) {
            if (m_actions.interact)
                m_actions.interact(kind, active);
        };
        connect(m_repost, &QAbstractButton::clicked, this,
                [this, interact] { interact(CommunityInteraction::reposts, !m_post.viewer.reposted); });
        connect(m_like, &QAbstractButton::clicked, this,
                [this, interact] { interact(CommunityInteraction::likes, !m_post.viewer.liked); });
        connect(m_bookmark, &QAbstractButton::clicked, this,
                [this, interact] { interact(CommunityInteraction::bookmarks, !m_post.viewer.bookmarked); });
        row->addStretch(1);
        // The message pill is offered only on other people's posts, and only with a message
        // callback.
        if (!m_isOwn && m_actions.message) {
            row->addSpacing(6);
            auto *pill = new MessagePill;
            connect(pill, &QAbstractButton::clicked, this, [this] { m_actions.message(); });
            row->addWidget(pill);
        }
        column->addLayout(row);
        // The first styling of these new buttons, so each snaps to its look with no spring.
        updateActions();
    }
    contentLayout()->addWidget(m_content);
}

void CommunityPostCard::updateActions()
{
    // Null when the card was built without actions, so there are no buttons to restyle.
    if (!m_like)
        return;
    const Post::Viewer &viewer = m_post.viewer;
    const Post::Counts &counts = m_post.counts;
    // The comment button never takes emphasis; its number is the reply count.
    m_comment->setLook(QStringLiteral("bubble.left.fill"), counts.replies, Organic::neutral700, false,
                       QStringLiteral("评论"));
    m_repost->setLook(QStringLiteral("arrow.2.squarepath"), counts.reposts,
                      viewer.reposted ? Organic::sage700 : Organic::neutral700, false,
                      viewer.reposted ? QStringLiteral("取消转发") : QStringLiteral("转发"));
    // Only the like is emphasised, so only it springs when toggled.
    m_like->setLook(viewer.liked ? QStringLiteral("heart.fill") : QStringLiteral("heart"), counts.likes,
                    viewer.liked ? Organic::accent : Organic::neutral700, viewer.liked,
                    viewer.liked ? QStringLiteral("取消喜欢") : QStringLiteral("喜欢"));
    // The bookmark shows no number, whatever the count.
    m_bookmark->setLook(viewer.bookmarked ? QStringLiteral("bookmark.fill") : QStringLiteral("bookmark"), std::nullopt,
                        viewer.bookmarked ? Organic::sage700 : Organic::neutral700, false,
                        viewer.bookmarked ? QStringLiteral("取消收藏") : QStringLiteral("收藏"));
}

void CommunityPostCard::copyLink()
{
    const bool copied = CommunityLinks::copyPostLink(m_post);
    // Without a toast callback, the result of copying goes unshown.
    if (m_actions.toast)
        m_actions.toast(copied ? QStringLiteral("链接已复制") : QStringLiteral("复制链接失败"));
}

void CommunityPostCard::report()
{
    const std::optional<QUrl> link = CommunityLinks::reportURL(m_post);
    if (!link) {
        // No report link could be made, so the student is told that no mail client could be
        // opened.
        if (m_actions.toast)
            m_actions.toast(QStringLiteral("无法打开邮件客户端"));
        return;
    }
    // The mail client takes over; whether one opened is not ours to tell.
    QDesktopServices::openUrl(*link);
}
