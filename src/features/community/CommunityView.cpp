/*
 * Builds the community or bookmarks screen: a header with refresh and publish, tab pills with a
 * filter chip, a lazily built feed column and a fixed-width rail, each in its own scroll with no
 * indicators. The CommunityStore held in Outliving holds the screen's state. Controls forward to
 * it, and its changed signal drives render, which sets the pills, the chip, the empty state and
 * the cards. Work started from controls runs in static coroutines that take a Keep of the store
 * instead of this, so it can finish after the screen is destroyed. Showing the screen starts the
 * minute tick and the store's run, and hiding stops both.
 */
#include "features/community/CommunityView.h"

#include "app/MediaLinks.h"
#include "app/ShellStore.h"
#include "design/HoverState.h"
#include "design/LoadableBody.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/PillButton.h"
#include "design/PillToggle.h"
#include "design/RoundIconButton.h"
#include "design/ScreenHeader.h"
#include "design/ScreenScroll.h"
#include "features/community/CommunityFeedColumn.h"
#include "features/community/CommunityHandOff.h"
#include "features/community/CommunityRail.h"
#include "features/community/ComposePostSheet.h"
#include "network/Session.h"
#include "support/ErrorText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The chip's text size and the side of its cross icon, in pixels. Both enter the width that
// sizeHint computes.
constexpr int chipFontSize = 12;
constexpr int chipCrossSize = 10;

// Shared by sizeHint and paintEvent, so the width that is measured and the text that is drawn
// always agree.
QFont chipFont()
{
    return OrganicFont::fixedBody(chipFontSize, QFont::Bold);
}

// A column that scrolls without indicators on the screen's background. The screen scroll's
// column reports its height for a width, so wrapped card text gets the height it needs; the
// screen's own margins replace its insets.
ScreenScroll *bareScroll(QWidget *content)
{
    auto *scroll = new ScreenScroll(std::nullopt, content);
    // The margins are zeroed only when the scroll's content widget actually carries a layout.
    if (QLayout *column = scroll->widget() ? scroll->widget()->layout() : nullptr)
        column->setContentsMargins(0, 0, 0, 0);
    // Both bars are turned off, leaving the scroll to be moved by wheel or touch.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

} // namespace

CommunityFilterChip::CommunityFilterChip(QWidget *parent)
    : FocusRingButton(parent)
    , m_hover(new HoverState(this))
{
    setObjectName(QStringLiteral("communityFilterChip"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("清除筛选"));
    // Repaints whenever hovering changes, so the fill switches between the two accent shades.
    connect(m_hover, &HoverState::hoveringChanged, this, qOverload<>(&QWidget::update));
}

void CommunityFilterChip::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(QStringLiteral("只看 ") + label);
    // A new label changes the width sizeHint reports, so the layout is told before the repaint.
    updateGeometry();
    update();
}

QSize CommunityFilterChip::sizeHint() const
{
    const QFontMetrics metrics(chipFont());
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("只看 ") + m_label);
    // The width is left margin, text, gap, cross and right margin. A 60-pixel text gives m + 60 +
    // xsPlus + 10 + m. The height is the font's line height plus s above and s below.
    return {Space::m + textWidth + Space::xsPlus + chipCrossSize + Space::m, metrics.height() + 2 * Space::s};
}

void CommunityFilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    // Half the height as the radius makes both ends fully round.
    const qreal radius = shape.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_hover->isHovering() ? Organic::accent300 : Organic::accent200);
    painter.drawRoundedRect(shape, radius, radius);
    painter.setFont(chipFont());
    painter.setPen(Organic::accent800);
    const QString text = QStringLiteral("只看 ") + m_label;
    const QFontMetrics metrics(chipFont());
    // The text starts at the same left margin sizeHint budgets, so the cross lands inside the
    // width that was asked for.
    const QRectF textRect(Space::m, 0, metrics.horizontalAdvance(text), shape.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    // The cross sits xsPlus past the text and is centred vertically. On a 30-pixel-high chip, its
    // top is at 10.
    const QPointF cross(textRect.right() + Space::xsPlus, (shape.height() - chipCrossSize) / 2);
    painter.drawPixmap(
        cross, OrganicIcon::pixmap(QStringLiteral("xmark"), chipCrossSize, Organic::accent800, devicePixelRatioF()));
    // Drawn last, so the focus ring lies over the fill and the text.
    paintFocusRing(painter, shape, radius);
}

// ---------------------------------------------------------------------------------------------

CommunityView::CommunityView(CommunityMode mode, Session &session, ShellStore &shell, SleepClock &clock,
                             QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_session(session)
    , m_shell(shell)
    , m_clock(clock)
    , m_store(clock)
    , m_minuteTick(clock, [this] {
        // The tick can fire before any feed column exists. Because m_feed is a QPointer, it also
        // reads null once the column is destroyed.
        if (m_feed)
            m_feed->refreshTimes();
    })
{
    setObjectName(QStringLiteral("communityView"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Organic::bg);
    setPalette(palette);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(Space::sPlus);
    m_refresh = new RoundIconButton(QStringLiteral("arrow.clockwise"), Organic::neutral100, Organic::neutral700, 44,
                                    Organic::shadowSm, QStringLiteral("刷新动态 (Ctrl+R)"));
    m_refresh->setObjectName(QStringLiteral("communityRefresh"));
    buttonRow->addWidget(m_refresh);
    m_publish = new PillButton(QStringLiteral("发布动态"), QStringLiteral("plus"), PillButton::Style::Accent);
    m_publish->setObjectName(QStringLiteral("communityCompose"));
    m_publish->setToolTip(QStringLiteral("发布动态 (Ctrl+N)"));
    buttonRow->addWidget(m_publish);

    auto *header =
        new ScreenHeader(title(mode), std::nullopt, QStringLiteral("同级同学的笔记、答疑与学习小组。"), buttons);
    header->setObjectName(QStringLiteral("communityHeader"));
    auto *headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(44, 36, 44, 20);
    headerBox->addWidget(header);
    page->addLayout(headerBox);

    // The feed column: the tab pills with the active filter, then the feed by its state.
    auto *feedColumn = new QWidget;
    auto *feedLayout = new QVBoxLayout(feedColumn);
    feedLayout->setContentsMargins(0, Space::xxs, 0, 56);
    feedLayout->setSpacing(Space::l);
    auto *tabRow = new QHBoxLayout;
    tabRow->setSpacing(Space::s);
    for (CommunityFeedTab tab : CommunityFeedTabs::all) {
        auto *pill = new PillToggle(CommunityFeedTabs::label(tab));
        pill->setObjectName(QStringLiteral("communityTab_") + CommunityFeedTabs::rawValue(tab));
        // Each pill only asks the store to select its tab. Whether the pill is on is set
        // afterwards in render, from store.tab().
        connect(pill, &QAbstractButton::clicked, this, [this, tab] { m_store->select(tab); });
        tabRow->addWidget(pill);
        m_tabs.emplace_back(tab, pill);
    }
    m_filterChip = new CommunityFilterChip;
    // Clears the filter on the store; render then hides the chip.
    connect(m_filterChip, &QAbstractButton::clicked, this, [this] { m_store->setFilter(std::nullopt); });
    tabRow->addWidget(m_filterChip);
    tabRow->addStretch(1);
    feedLayout->addLayout(tabRow);

    CommunityFeedColumn::Hooks hooks;
    // The id is left empty when no user is signed in.
    hooks.ownUserId = m_session.user() ? m_session.user()->id : QString();
    hooks.open = [this](const Post &post) { open(post); };
    hooks.interact = [this](const Post &post, const QString &kind, bool active) {
        // The Keep is taken at click time, so the toggle completes on the store even if the screen
        // goes away.
        interact(m_store.keep(), post, kind, active);
    };
    hooks.message = [this](const Post &post) { message(post); };
    hooks.remove = [this](const Post &post) { confirmDeletion(post); };
    hooks.toast = [this](const QString &text) { m_shell.toasts().show(text); };
    const FigureSource media = MediaLinks::figureSource();
    // Retry goes through startReload. The factory builds the feed column on demand and records it
    // in m_feed, which is the only place in this file m_feed is set.
    m_body = new LoadableBody(
        QStringLiteral("正在加载动态…"), [this] { startReload(); },
        [this, hooks, media] {
            m_feed = new CommunityFeedColumn(*m_store, hooks, media);
            return m_feed;
        });
    m_body->setObjectName(QStringLiteral("communityBody"));
    feedLayout->addWidget(m_body);
    feedLayout->addStretch(1);

    CommunityRail::Hooks railHooks;
    railHooks.follow = [this](const CommunityPerson &person) { follow(m_store.keep(), person); };
    railHooks.retry = [this] { reloadPeople(m_store.keep()); };
    m_rail = new CommunityRail(*m_store, std::move(railHooks));
    auto *railHolder = new QWidget;
    auto *railLayout = new QVBoxLayout(railHolder);
    railLayout->setContentsMargins(0, 0, 0, 0);
    railLayout->addWidget(m_rail);
    railLayout->addStretch(1);

    auto *mainRow = new QHBoxLayout;
    mainRow->setContentsMargins(44, 0, 44, 0);
    mainRow->setSpacing(columnGap);
    ScreenScroll *feedScroll = bareScroll(feedColumn);
    feedScroll->setObjectName(QStringLiteral("communityFeedScroll"));
    mainRow->addWidget(feedScroll, 1);
    ScreenScroll *railScroll = bareScroll(railHolder);
    railScroll->setObjectName(QStringLiteral("communityRailScroll"));
    // The rail is fixed at railWidth, and the feed scroll takes all remaining width through its
    // stretch of 1.
    railScroll->setFixedWidth(railWidth);
    mainRow->addWidget(railScroll, 0);
    page->addLayout(mainRow, 1);

    m_refreshAction = new QAction(QStringLiteral("刷新动态"), this);
    m_refreshAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // Window context makes the shortcuts fire from any focused widget in this window, not only
    // when the screen itself has focus.
    m_refreshAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_refreshAction);
    m_composeAction = new QAction(QStringLiteral("发布动态"), this);
    m_composeAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    m_composeAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_composeAction);
    connect(m_refreshAction, &QAction::triggered, this, &CommunityView::startReload);
    connect(m_refresh, &QAbstractButton::clicked, this, &CommunityView::startReload);
    connect(m_composeAction, &QAction::triggered, this, &CommunityView::compose);
    connect(m_publish, &QAbstractButton::clicked, this, &CommunityView::compose);

    // Seeded from the current path, so pathChanged can tell a return to the root from a path that
    // was already empty.
    m_pathWasEmpty = m_shell.path().empty();
    connect(&m_shell, &ShellStore::navigationChanged, this, &CommunityView::pathChanged);
    connect(m_store.get(), &CommunityStore::changed, this, &CommunityView::render);
    // A first render from whatever state the store holds before the screen is first shown.
    render();
}

CommunityView::~CommunityView()
{
    // Work a button or card started runs on in the store; this screen hears nothing more of it.
    m_minuteTick.stop();
    // Stops the same things hideEvent stops, for a screen that is destroyed while still shown.
    m_store->stop();
    // Detaches this screen and the rail from the store, so changed signals from work still running
    // reach neither of them.
    m_store->disconnect(this);
    m_store->disconnect(m_rail);
}

QString CommunityView::title(CommunityMode mode)
{
    return mode == CommunityMode::Bookmarks ? QStringLiteral("收藏") : QStringLiteral("社区");
}

void CommunityView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from a post: the times are the clock's before the reload lands.
    if (m_feed)
        m_feed->refreshTimes();
    // Both start on every show, including a return from a pushed post. run receives the screen's
    // mode.
    m_minuteTick.start();
    m_store->run(m_mode);
}

void CommunityView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_minuteTick.stop();
    // Polling and ticking pause until the next showEvent.
    m_store->stop();
}

QCoro::Task<void> CommunityView::reload(Outliving<CommunityStore>::Keep store)
{
    // A static coroutine that holds its own Keep and never touches this, so it can finish after
    // the view is gone.
    co_await store->load();
}

QCoro::Task<void> CommunityView::interact(Outliving<CommunityStore>::Keep store, Post post, QString kind, bool active)
{
    co_await store->toggle(post, kind, active);
}

QCoro::Task<void> CommunityView::follow(Outliving<CommunityStore>::Keep store, CommunityPerson person)
{
    co_await store->toggleFollow(person);
}

QCoro::Task<void> CommunityView::reloadPeople(Outliving<CommunityStore>::Keep store)
{
    co_await store->loadPeople();
}

QCoro::Task<void> CommunityView::remove(Outliving<CommunityStore>::Keep store, QPointer<ShellStore> shell, Post post)
{
    QString toast;
    try {
        // A second confirmation while the first deletion runs sends nothing and says nothing.
        if (!co_await store->remove(post))
            co_return;
        toast = CommunityHandOff::deletedText;
    } catch (const std::exception &error) {
        toast = orvaneMessage(error);
    }
    // The shell may have been destroyed while the deletion ran; in that case the toast is dropped.
    if (shell)
        shell->toasts().show(toast);
}

QCoro::Task<void> CommunityView::publishThrough(Outliving<CommunityStore>::Keep store, QString body, QString visibility,
                                                std::vector<OrvaneAPI::PostMediaBody> media)
{
    co_await store->publish(body, visibility, media);
}

void CommunityView::startReload()
{
    // The task is started and not awaited, and its result arrives through the store's changed
    // signal.
    reload(m_store.keep());
}

void CommunityView::compose()
{
    // Only one sheet at a time. m_sheet is a QPointer, so it reads null again once the sheet is
    // destroyed.
    if (m_sheet)
        return;
    Outliving<CommunityStore> *owner = &m_store;
    // The sheet's publish holds the store for as long as the sheet may call it.
    ComposePostStore::Publish publish = [store = owner->keep()](QString body, QString visibility,
                                                                std::vector<OrvaneAPI::PostMediaBody> media) {
        return publishThrough(store, body, visibility, media);
    };
    m_sheet = new ComposePostSheet(std::move(publish), m_shell.toasts(), this);
    // Deleted when it closes, which nulls m_sheet and lets the next compose open a fresh sheet.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void CommunityView::open(const Post &post)
{
    std::vector<DetailRoute> path = m_shell.path();
    // The post's route is appended to the current path rather than replacing it.
    path.push_back(DetailRoute::post(post.id));
    m_shell.setPath(std::move(path));
}

void CommunityView::message(const Post &post)
{
    std::optional<QString> own;
    // With no signed-in user, own stays empty for the hand-off.
    if (m_session.user())
        own = m_session.user()->id;
    CommunityHandOff::message(QPointer<ShellStore>(&m_shell), &m_clock, own, post.author);
}

void CommunityView::confirmDeletion(const Post &post)
{
    // Nothing happens to the store unless the deletion is confirmed. Only then does the callback
    // take a Keep and a guarded shell pointer.
    CommunityHandOff::confirmDeletion(this,
                                      [this, post] { remove(m_store.keep(), QPointer<ShellStore>(&m_shell), post); });
}

void CommunityView::pathChanged()
{
    const bool empty = m_shell.path().empty();
    // Only a step from a non-empty path to an empty one counts. A navigation that leaves the path
    // empty reloads nothing.
    const bool cameBack = empty && !m_pathWasEmpty;
    m_pathWasEmpty = empty;
    // Only a loaded feed reloads; a feed in any other state is left as it is.
    if (cameBack && m_store->state().isLoaded())
        startReload();
}

void CommunityView::render()
{
    const CommunityStore &store = *m_store;
    for (const auto &[tab, pill] : m_tabs)
        pill->setOn(store.tab() == tab);
    const std::optional<CommunityFilter> &filter = store.filter();
    m_filterChip->setVisible(filter.has_value());
    if (filter)
        m_filterChip->setLabel(filter->isTag() ? QStringLiteral("#") + filter->text : filter->text);

    std::function<QWidget *()> below;
    // Without a filter, no clear button is offered below the empty state.
    if (filter)
        below = [this] {
            // Centred under the empty state, 4 points below it and 24 above what follows.
            auto *holder = new QWidget;
            auto *column = new QVBoxLayout(holder);
            column->setContentsMargins(0, Space::xs, 0, Space::xl);
            auto *clear = new PillButton(QStringLiteral("清除筛选"), std::nullopt, PillButton::Style::Outline,
                                         PillButton::Size::Compact);
            clear->setObjectName(QStringLiteral("communityClearFilter"));
            connect(clear, &QAbstractButton::clicked, this, [this] { m_store->setFilter(std::nullopt); });
            column->addWidget(clear, 0, Qt::AlignHCenter);
            return holder;
        };
    m_body->setEmpty(store.emptyTitle(), store.emptyDetail(), below);
    // Computed once and shared by the empty test and the cards.
    const std::vector<Post> visible = store.visiblePosts();
    // The empty test ignores the loaded list and asks whether the filtered posts are empty. A
    // loaded feed with nothing passing the filter therefore shows the empty state and its clear
    // button. Cards update only when show returns true and the column exists.
    if (m_body->show(store.state(), [&visible](const std::vector<Post> &) { return visible.empty(); }) && m_feed)
        m_feed->showPosts(visible);
}
