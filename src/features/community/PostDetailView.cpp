/*
 * Builds the post page: a toolbar with back and refresh, the title, and a LoadableBody that shows
 * loading or failure until the store has the post, then the card, the discussion header, a reply
 * composer and the reply column. The view owns a PostDetailStore and renders again on its
 * changed() signal. Each action started from a button runs in a coroutine that holds only a kept
 * reference to the store, so it can go on after the view is destroyed. A minute tick from the
 * SleepClock updates relative times while the page is shown, and going back pops this post from
 * the shell's path.
 */
#include "features/community/PostDetailView.h"

#include "app/MediaLinks.h"
#include "app/ShellStore.h"
#include "design/Avatar.h"
#include "design/AvatarTone.h"
#include "design/Discard.h"
#include "design/EmptyState.h"
#include "design/KeyedColumn.h"
#include "design/LoadableBody.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/PlainLabel.h"
#include "design/RoundIconButton.h"
#include "design/ScreenScroll.h"
#include "design/layout/BaselineRow.h"
#include "features/community/CommunityCommentRow.h"
#include "features/community/CommunityHandOff.h"
#include "features/community/CommunityPostCard.h"
#include "network/Session.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

const QString sendHelp = QStringLiteral("发送回复 (Enter)");
const QString sendingHelp = QStringLiteral("正在发送回复");

} // namespace

PostDetailView::PostDetailView(QString postId, Session &session, ShellStore &shell, SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
    , m_clock(clock)
    , m_store(std::move(postId), shell)
    , m_minuteTick(clock, [this] { refreshTimes(); })
{
    setObjectName(QStringLiteral("communityPostDetail"));
    const ScreenScroll::Filled filled = ScreenScroll::fill(this, maxWidth);
    QVBoxLayout *column = filled.column;

    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(Space::m);
    m_back = new PillButton(QStringLiteral("返回"), QStringLiteral("chevron.left"), PillButton::Style::Ghost,
                            PillButton::Size::Compact);
    m_back->setObjectName(QStringLiteral("communityPostBack"));
    m_back->setToolTip(QStringLiteral("返回 (Ctrl+[)"));
    toolbar->addWidget(m_back, 0, Qt::AlignVCenter);
    toolbar->addStretch(1);
    m_refresh = new RoundIconButton(QStringLiteral("arrow.clockwise"), Organic::neutral100, Organic::neutral700, 36,
                                    Organic::shadowSm, QStringLiteral("刷新 (Ctrl+R)"));
    m_refresh->setObjectName(QStringLiteral("communityPostRefresh"));
    toolbar->addWidget(m_refresh, 0, Qt::AlignVCenter);
    column->addLayout(toolbar);
    column->addSpacing(Space::lPlus);

    column->addWidget(plainLabel(QStringLiteral("动态"), OrganicFont::heading(TextSize::screenTitle), Organic::text));
    column->addSpacing(20);

    m_body = new LoadableBody(
        QStringLiteral("正在载入动态…"), [this] { startReload(); }, [this] { return buildContent(); });
    m_body->setObjectName(QStringLiteral("communityPostBody"));
    column->addWidget(m_body);
    column->addStretch(1);

    m_refreshAction = new QAction(QStringLiteral("刷新"), this);
    m_refreshAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // WindowShortcut makes Ctrl+R and Ctrl+[ work anywhere in the window, not only while this page
    // has focus.
    m_refreshAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_refreshAction);
    m_backAction = new QAction(QStringLiteral("返回"), this);
    m_backAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+[")));
    m_backAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_backAction);
    connect(m_refreshAction, &QAction::triggered, this, &PostDetailView::startReload);
    connect(m_refresh, &QAbstractButton::clicked, this, &PostDetailView::startReload);
    connect(m_backAction, &QAction::triggered, this, &PostDetailView::back);
    connect(m_back, &QAbstractButton::clicked, this, &PostDetailView::back);

    // Every store change renders again; replySent clears the editor only once it has been built,
    // and deleted pops the page.
    connect(m_store.get(), &PostDetailStore::changed, this, &PostDetailView::render);
    connect(m_store.get(), &PostDetailStore::replySent, this, [this] {
        if (m_editor)
            m_editor->setText(QString());
    });
    connect(m_store.get(), &PostDetailStore::deleted, this, &PostDetailView::back);
    render();
}

PostDetailView::~PostDetailView()
{
    m_minuteTick.stop();
    // The appear load is the only request cancelled here; replies, interactions and a deletion
    // keep running in the store.
    m_store->stopAppearing();
    // The store can outlive this view, so its signals are cut from this object to keep them from
    // reaching a destroyed widget.
    m_store->disconnect(this);
}

void PostDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Times are brought up to date before the tick starts, so a page shown after a long hide does
    // not wait a minute to correct them.
    refreshTimes();
    m_minuteTick.start();
    // A QPointer rather than this, so appearing() skips the load when the view is already gone.
    appearing(QPointer<PostDetailView>(this));
}

void PostDetailView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_minuteTick.stop();
    // Hiding stops the tick and cancels only the appear load; a load started by refresh goes on.
    m_store->stopAppearing();
}

void PostDetailView::refreshTimes()
{
    const QDateTime now = m_clock.now();
    if (m_card)
        m_card->setNow(now);
    // The card and the reply column exist only after buildContent, hence the checks.
    if (m_replies)
        for (CommunityCommentRow *row : m_replies->rowsAs<CommunityCommentRow>())
            row->setNow(now);
}

QCoro::Task<void> PostDetailView::appearing(QPointer<PostDetailView> view)
{
    if (view)
        co_await view->m_store->appear();
}

// Like interact, sendReply and removePost, this uses only the kept store and never the view, so it
// can finish after the view has gone.
QCoro::Task<void> PostDetailView::reload(Outliving<PostDetailStore>::Keep store)
{
    co_await store->load();
}

QCoro::Task<void> PostDetailView::interact(Outliving<PostDetailStore>::Keep store, QString kind, bool active)
{
    co_await store->toggle(kind, active);
}

QCoro::Task<void> PostDetailView::sendReply(Outliving<PostDetailStore>::Keep store, QString text)
{
    co_await store->send(text);
}

QCoro::Task<void> PostDetailView::removePost(Outliving<PostDetailStore>::Keep store)
{
    co_await store->deletePost();
}

void PostDetailView::startReload()
{
    reload(m_store.keep());
}

void PostDetailView::send()
{
    if (!m_editor)
        return;
    const QString text = m_editor->text();
    // The same test the store's send() makes, repeated here so a blank or repeated press starts no
    // coroutine.
    if (text.trimmed().isEmpty() || m_store->isSending())
        return;
    sendReply(m_store.keep(), text);
}

void PostDetailView::back()
{
    // Pops this page: the top of the path, when it is still this post.
    std::vector<DetailRoute> path = m_shell.path();
    // A path whose top is another route or another post is left unchanged, so a late back() never
    // pops a page the user has moved to.
    if (!path.empty() && path.back().kind() == DetailRoute::Kind::Post &&
        std::get<DetailRoute::Post>(path.back().value).id == m_store->postId())
        path.pop_back();
    else
        return;
    m_shell.setPath(std::move(path));
}

void PostDetailView::confirmDeletion()
{
    // The request goes out only after the user confirms, through removePost with a kept store.
    CommunityHandOff::confirmDeletion(this, [this] { removePost(m_store.keep()); });
}

QWidget *PostDetailView::buildContent()
{
    // Dereferences the loaded post without a check, so it must run only while the state holds a
    // post.
    const Post &post = *m_store->state().value();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The post is the user's own when a signed-in user's id equals the author's; only then does
    // the card get a remove action.
    const bool own = m_session.user() && m_session.user()->id == post.author.id;
    CommunityPostCard::Actions actions;
    actions.interact = [this](const QString &kind, bool active) { interact(m_store.keep(), kind, active); };
    actions.message = [this] {
        // Reads the post at click time rather than the one the card was built from, so a refresh
        // in between is used; nothing happens when no post is held.
        const Post *shown = m_store->state().value();
        if (!shown)
            return;
        std::optional<QString> ownId;
        if (m_session.user())
            ownId = m_session.user()->id;
        CommunityHandOff::message(QPointer<ShellStore>(&m_shell), &m_clock, ownId, shown->author);
    };
    if (own)
        actions.remove = [this] { confirmDeletion(); };
    actions.toast = [this](const QString &text) { m_shell.toasts().show(text); };
    m_card = new CommunityPostCard(post, own, true, std::move(actions), MediaLinks::figureSource(), m_clock.now());
    column->addWidget(m_card);
    column->addSpacing(28);

    auto *discussion = new BaselineRow;
    discussion->setSpacing(Space::sPlus);
    QLabel *discussionTitle =
        plainLabel(QStringLiteral("讨论"), OrganicFont::heading(TextSize::sectionTitle), Organic::text);
    discussionTitle->setObjectName(QStringLiteral("communityDiscussionTitle"));
    discussion->addText(discussionTitle);
    m_replyCount = plainLabel(QString(), OrganicFont::fixedBody(TextSize::body, QFont::Bold), Organic::accent700);
    m_replyCount->setObjectName(QStringLiteral("communityReplyCount"));
    discussion->addText(m_replyCount);
    discussion->addStretch(1);
    column->addLayout(discussion);
    column->addSpacing(Space::mPlus);

    auto *composer = new QHBoxLayout;
    composer->setSpacing(Space::sPlus);
    const std::optional<OrvaneUser> &user = m_session.user();
    // Without a signed-in user the avatar falls back to the tone for "me", the initial "O", no
    // image and no name.
    const auto [background, foreground] = AvatarTone::colors(user ? user->id : QStringLiteral("me"));
    auto *avatar =
        new Avatar(user ? user->initials : QStringLiteral("O"), user ? user->avatarUrl : std::nullopt, background,
                   foreground, 40, false, user ? std::optional<QString>(user->name) : std::nullopt);
    avatar->setContentsMargins(0, Space::xxs, 0, 0);
    composer->addWidget(avatar, 0, Qt::AlignTop);
    m_editor =
        new PillTextEditor(QStringLiteral("写下你的想法…（Enter 发送，Shift+Enter 换行）"), 46, [this] { send(); });
    m_editor->setObjectName(QStringLiteral("communityReplyEditor"));
    composer->addWidget(m_editor, 1, Qt::AlignTop);
    m_sendButton = new RoundIconButton(QStringLiteral("paperplane.fill"), Organic::accent, Qt::white, 46,
                                       Organic::shadowMd, sendHelp);
    m_sendButton->setObjectName(QStringLiteral("communityReplySend"));
    m_sendButton->setDisabledOpacity(0.5);
    composer->addWidget(m_sendButton, 0, Qt::AlignTop);
    column->addLayout(composer);
    column->addSpacing(Space::lPlus);
    connect(m_editor, &PillTextEditor::textChanged, this, &PostDetailView::renderComposer);
    connect(m_sendButton, &QAbstractButton::clicked, this, &PostDetailView::send);

    m_noReplies = new EmptyState(QStringLiteral("还没有人回复"), QStringLiteral("第一个说点什么吧。"));
    m_noReplies->setObjectName(QStringLiteral("communityNoReplies"));
    m_noReplies->hide();
    column->addWidget(m_noReplies);
    m_replies = new KeyedColumn(Space::sPlus);
    m_replies->setObjectName(QStringLiteral("communityReplies"));
    column->addWidget(m_replies);
    return content;
}

void PostDetailView::renderComposer()
{
    // Runs on every keystroke and every store change; before buildContent neither widget exists.
    if (!m_editor || !m_sendButton)
        return;
    const bool sending = m_store->isSending();
    // While sending, the editor is locked and the button is off; otherwise the button is on only
    // for text that is not blank.
    m_editor->setEditable(!sending);
    m_sendButton->setEnabled(!sending && !m_editor->text().trimmed().isEmpty());
    m_sendButton->setToolTip(sending ? sendingHelp : sendHelp);
}

void PostDetailView::render()
{
    // A null return means there is no post to fill in; the widget checks cover content that has
    // not been built yet.
    const Post *post = m_body->show(m_store->state());
    if (!post || !m_card || !m_replies)
        return;
    m_card->setPost(*post);
    m_replyCount->setText(QString::number(post->counts.replies));
    renderComposer();

    // A post without a replies list shows the empty state, the same as one whose list is empty.
    const std::vector<Post> replies = post->replies.value_or(std::vector<Post>());
    m_noReplies->setVisible(replies.empty());
    const QDateTime now = m_clock.now();
    const FigureSource media = MediaLinks::figureSource();
    // Rows are matched by reply id: a new id builds a CommunityCommentRow and a known one is
    // updated through setReply, all with one time and one media source.
    m_replies->setRows(
        replies, [](const Post &reply) { return reply.id; },
        [&](const Post &reply) { return new CommunityCommentRow(reply, media, now); },
        [&](CommunityCommentRow *row, const Post &reply) { row->setReply(reply, now); });
    // Brings the card and every row, reused ones included, to the current time.
    refreshTimes();
}
