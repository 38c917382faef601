/*
 * Lays out the Messages screen: a fixed-width inbox pane, a one-pixel divider and a detail area
 * whose content renderRight() swaps by a key string. The inbox and conversation stores poll only
 * while the screen is shown; showEvent starts both polls and hideEvent stops them. Selection
 * drives the screen: select() marks the pane, restarts the conversation poll for the new thread
 * and re-renders. Inbox changes reselect when the row count moves and resolve a person handed over
 * through composeMessageTo, either to an existing row or through a profile lookup that opens the
 * compose sheet. Coroutines that can outlive the screen hold the inbox through a Keep and the view
 * through a QPointer.
 */
#include "features/messages/MessagesView.h"

#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "design/Discard.h"
#include "design/EmptyState.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/SurfaceWidget.h"
#include "features/messages/DMConversationPane.h"
#include "features/messages/DMDrafts.h"
#include "features/messages/DMNewMessageSheet.h"
#include "features/messages/DMPersonProfileSheet.h"
#include "features/messages/DMViewer.h"
#include "features/messages/MessagesInboxStore.h"
#include "network/Session.h"
#include "support/AppBus.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QVBoxLayout>

namespace {

const QString blockedState = QStringLiteral("blocked");

// Copies the profile's fields into the person the compose sheet takes, in the order of
// CommunityPerson's aggregate initializer.
CommunityPerson personOf(const DMProfile &profile)
{
    return {profile.id,        profile.name,      profile.initials, profile.program,
            profile.yearLabel, profile.avatarUrl, profile.following};
}

} // namespace

MessagesView::MessagesView(Session &session, ShellStore &shell, std::optional<QString> initialThreadId, QWidget *parent)
    : MessagesView(session, shell, std::move(initialThreadId), SleepClock::monotonic(), parent)
{}

MessagesView::MessagesView(Session &session, ShellStore &shell, std::optional<QString> initialThreadId,
                           SleepClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_shell(shell)
    , m_clock(clock)
    , m_initialThreadId(std::move(initialThreadId))
    , m_inbox(clock)
    , m_conversation(clock)
    , m_drafts(std::make_shared<DMDrafts>())
    , m_selected(m_initialThreadId)
{
    setObjectName(QStringLiteral("dmMessagesView"));
    fillBackground(this, Organic::bg);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_inboxPane = new DMInboxPane(*m_inbox, viewerId());
    m_inboxPane->setFixedWidth(inboxWidth);
    // A thread pushed in at construction is selected before the inbox has loaded, so the pane
    // marks it from the start.
    m_inboxPane->setSelectedThreadId(m_selected);
    row->addWidget(m_inboxPane);
    auto *divider = new QWidget;
    divider->setFixedWidth(1);
    fillBackground(divider, Organic::divider);
    row->addWidget(divider);
    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("dmDetail"));
    m_right = new QVBoxLayout(right);
    m_right->setContentsMargins(0, 0, 0, 0);
    m_right->setSpacing(0);
    // Stretch 1 gives the detail all the width the fixed inbox column leaves.
    row->addWidget(right, 1);

    connect(m_inboxPane, &DMInboxPane::composeRequested, this, [this] { presentCompose(std::nullopt); });
    connect(m_inboxPane, &DMInboxPane::tabChanged, this, &MessagesView::setTab);
    connect(m_inboxPane, &DMInboxPane::searchChanged, this, &MessagesView::setSearch);
    connect(m_inboxPane, &DMInboxPane::threadSelected, this,
            [this](const QString &threadId) { select(std::optional<QString>(threadId)); });
    connect(m_inbox.get(), &MessagesInboxStore::changed, this, &MessagesView::inboxChanged);
    connect(m_conversation.get(), &DMConversationStore::settling, this, &MessagesView::settling);
    // An accepted read receipt clears the row's unread state locally instead of waiting for the
    // next poll.
    connect(m_conversation.get(), &DMConversationStore::readReceiptTaken, this,
            [this](const QString &threadId) { m_inbox->clearUnread(threadId); });
    // Listening from the start: the community screens switch here and hand the person over
    // 0.15 s later, when this screen already stands.
    connect(&AppBus::instance(), &AppBus::composeMessageTo, this, &MessagesView::composeTo);

    // The inbox is not loaded yet, so this shows "loading", or the pushed thread when one was
    // given.
    renderRight();
}

MessagesView::~MessagesView()
{
    // Both polls end with the screen; whatever keeps a store for its own work leaves it quiet.
    m_inbox->stop();
    m_conversation->stop();
    // A store still held by a pending coroutine would otherwise keep signalling this view as it is
    // torn down.
    m_inbox->disconnect(this);
    m_conversation->disconnect(this);
    if (m_composeSheet)
        m_composeSheet->disconnect(this);
    if (m_profileSheet)
        m_profileSheet->disconnect(this);
    // The panes go before the stores they show: the conversation store is a member, gone before
    // the children would be.
    delete m_rightContent;
    delete m_inboxPane;
}

DMNewMessageSheet *MessagesView::composeSheet() const
{
    return m_composeSheet;
}

DMPersonProfileSheet *MessagesView::profileSheet() const
{
    return m_profileSheet;
}

std::optional<QString> MessagesView::viewerId() const
{
    // None until the session has a user.
    if (const std::optional<OrvaneUser> &user = m_session.user())
        return user->id;
    return std::nullopt;
}

bool MessagesView::isBlocked(const QString &threadId) const
{
    const std::optional<InboxThread> row = m_inbox->thread(threadId);
    // A thread missing from the inbox counts as not blocked.
    return row && row->thread.relationshipState == blockedState;
}

bool MessagesView::showsPushedThread(const QString &threadId) const
{
    // A thread handed in at construction shows even when the inbox lacks it, and so does any
    // selection before the first load, so the detail does not fall back to a placeholder while
    // rows are missing.
    return threadId == m_initialThreadId || !m_inbox->state().isLoaded();
}

void MessagesView::syncBlocked(const QString &threadId)
{
    const bool blocked = isBlocked(threadId);
    // Set only on a change, so a settle that keeps the same state leaves the store untouched.
    if (blocked != m_conversation->isBlocked())
        m_conversation->setBlocked(blocked);
}

void MessagesView::settling(const QString &threadId)
{
    // The blocked flag is refreshed from the inbox row before the conversation's thread is applied
    // to that row.
    syncBlocked(threadId);
    // A blocked thread's row keeps what the inbox says of it.
    if (isBlocked(threadId))
        return;
    // Applied only when the thread the conversation holds is the one that settled.
    if (const std::optional<MessageThread> &thread = m_conversation->thread(); thread && thread->id == threadId)
        m_inbox->apply(*thread);
}

void MessagesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, and m_shown guards against a repeat, so the
    // polls start once each time the screen is shown.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    // The returned task is not awaited; it runs until stop().
    m_inbox->run();
    restartConversationPoll();
}

void MessagesView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide, such as a minimized window, leaves the polls running; only a hide from
    // within the app stops them.
    if (event->spontaneous())
        return;
    m_shown = false;
    m_inbox->stop();
    m_conversation->stop();
}

void MessagesView::restartConversationPoll()
{
    // Stopped first in every case, so the previous thread's poll never runs alongside the new one.
    m_conversation->stop();
    if (!m_shown || !m_selected)
        return;
    // The blocked flag is in place before the conversation shows anything.
    syncBlocked(*m_selected);
    m_conversation->run(*m_selected, viewerId());
}

// ---------------------------------------------------------------------------------------------
// Selection

void MessagesView::select(const std::optional<QString> &threadId)
{
    // Selecting the thread that is already selected leaves the poll and the pane as they are.
    if (threadId == m_selected)
        return;
    m_selected = threadId;
    m_inboxPane->setSelectedThreadId(m_selected);
    restartConversationPoll();
    renderRight();
}

void MessagesView::setTab(DMInboxTab tab)
{
    // The pane is set only when it differs, so a tab change that came from the pane is not sent
    // back to it.
    if (m_inboxPane->tab() != tab)
        m_inboxPane->setTab(tab);
    // ensureSelection runs only when the tab really changes.
    if (tab == m_tab)
        return;
    m_tab = tab;
    ensureSelection();
}

void MessagesView::setSearch(const QString &search)
{
    m_search = search;
    if (m_inboxPane->search() != search)
        m_inboxPane->setSearch(search);
}

void MessagesView::ensureSelection()
{
    const MessagesInboxStore::Rows *rows = m_inbox->state().value();
    if (!rows)
        return;
    if (m_selected) {
        const bool listed = std::any_of(rows->begin(), rows->end(),
                                        [&](const InboxThread &row) { return row.thread.id == *m_selected; });
        // A selection stays while the inbox lists it, or while it is the thread pushed in, even if
        // that thread is absent.
        if (listed || m_selected == m_initialThreadId)
            return;
    }
    // Falls back from the tab's first row to the whole list's first row, then to no selection. For
    // example, an empty Requests tab while the inbox has rows selects the first row in the list.
    const MessagesInboxStore::Rows tabRows =
        m_tab == DMInboxTab::Requests ? m_inbox->requests(viewerId()) : m_inbox->inbox(viewerId());
    if (!tabRows.empty())
        select(tabRows.front().thread.id);
    else if (!rows->empty())
        select(rows->front().thread.id);
    else
        select(std::nullopt);
}

void MessagesView::inboxChanged()
{
    const MessagesInboxStore::Rows *rows = m_inbox->state().value();
    // -1 stands for "no rows loaded", so the first load, even one with zero rows, counts as a
    // change.
    const int count = rows ? int(rows->size()) : -1;
    // Reselection and a pending hand-over run only when the row count moves; a poll that returns
    // the same count only re-renders.
    if (count != m_loadedRowCount) {
        m_loadedRowCount = count;
        ensureSelection();
        resolvePendingCompose();
    }
    renderRight();
}

// ---------------------------------------------------------------------------------------------
// Handing a person over

void MessagesView::composeTo(const QVariantMap &userInfo)
{
    const QVariant value = userInfo.value(QStringLiteral("userId"));
    // Anything other than a non-empty string id is ignored.
    if (value.typeId() != QMetaType::QString)
        return;
    const QString userId = value.toString();
    if (userId.isEmpty())
        return;
    // Only the latest hand-over is kept; a newer one replaces one not yet resolved.
    m_pendingComposeUserId = userId;
    resolvePendingCompose();
}

void MessagesView::resolvePendingCompose()
{
    // Kept until the inbox is there; the row count's change asks again.
    if (!m_pendingComposeUserId || !m_inbox->state().isLoaded() || m_resolvingCompose)
        return;
    const QString userId = *m_pendingComposeUserId;
    m_pendingComposeUserId.reset();
    if (const std::optional<InboxThread> row = m_inbox->threadWithUser(userId)) {
        const bool incoming =
            DMViewer::isIncomingRequest(row->thread.relationshipState, row->thread.request, viewerId());
        // An existing row wins over a new message: the tab that holds the row is chosen and the
        // search is cleared before the row is selected.
        setTab(incoming ? DMInboxTab::Requests : DMInboxTab::Inbox);
        setSearch(QString());
        select(row->thread.id);
        return;
    }
    m_resolvingCompose = true;
    // The view and shell travel as guarded pointers and the inbox as a keep, so the lookup can
    // finish after the screen has gone.
    lookUpComposePerson(QPointer<MessagesView>(this), m_inbox.keep(), QPointer<ShellStore>(&m_shell), userId);
}

QCoro::Task<void> MessagesView::lookUpComposePerson(QPointer<MessagesView> view,
                                                    Outliving<MessagesInboxStore>::Keep inbox,
                                                    QPointer<ShellStore> shell, QString userId)
{
    // A failed lookup yields no profile, so it ends in the toast.
    const std::optional<DMProfile> profile = co_await inbox->person(userId);
    if (!profile) {
        // The toast needs only the shell, so it still shows after the view has gone.
        if (shell)
            shell->toasts().show(QStringLiteral("该用户暂时不可用。"));
    } else if (view) {
        view->presentCompose(personOf(*profile));
    }
    // Cleared only while the view lives; a hand-over that arrived during the lookup waits for the
    // next row-count change.
    if (view)
        view->m_resolvingCompose = false;
}

// ---------------------------------------------------------------------------------------------
// Sheets

void MessagesView::presentCompose(const std::optional<CommunityPerson> &recipient)
{
    // One sheet at a time: the old sheet is cut off from this view, hidden and deleted later, so
    // its finished signal cannot reach the handlers of the new one.
    if (m_composeSheet) {
        m_composeSheet->disconnect(this);
        m_composeSheet->hide();
        m_composeSheet->deleteLater();
    }
    DMComposeRequest request;
    request.recipient = recipient;
    // Each request carries its own id, which the finished handler checks before clearing
    // m_composeRequest.
    m_composeRequest = request;
    // The inbox stays for the reload after a send that ends once the screen has gone.
    DMNewMessageSheet::OnSent onSent = [self = QPointer<MessagesView>(this), inbox = m_inbox.keep()](QString userId) {
        // Runs the reload after a send; the QPointer turns null if the screen has gone in the
        // meantime.
        return afterSent(self, inbox, std::move(userId));
    };
    m_composeSheet = new DMNewMessageSheet(recipient, std::move(onSent), m_shell, m_clock, this);
    const QUuid id = request.id;
    connect(m_composeSheet, &QDialog::finished, this, [this, id] {
        if (m_composeRequest && m_composeRequest->id == id)
            m_composeRequest.reset();
        if (m_composeSheet)
            m_composeSheet->deleteLater();
    });
    m_composeSheet->open();
}

void MessagesView::presentProfile(const CommunityPerson &person)
{
    // Same replacement as the compose sheet: the old profile sheet is disconnected, hidden and
    // deleted later.
    if (m_profileSheet) {
        m_profileSheet->disconnect(this);
        m_profileSheet->hide();
        m_profileSheet->deleteLater();
    }
    m_profileSheet = new DMPersonProfileSheet(person, m_shell, this);
    connect(m_profileSheet, &QDialog::finished, this, [this] {
        if (m_profileSheet)
            m_profileSheet->deleteLater();
    });
    m_profileSheet->open();
}

QCoro::Task<void> MessagesView::afterSent(QPointer<MessagesView> view, Outliving<MessagesInboxStore>::Keep inbox,
                                          QString userId)
{
    // load() keeps rows on show, so the list stays visible while the reload runs.
    co_await inbox->load();
    if (!view)
        co_return;
    // If the reloaded list has a usable thread with the recipient, it opens on the Inbox tab.
    if (const std::optional<InboxThread> row = inbox->threadWithUser(userId)) {
        view->setTab(DMInboxTab::Inbox);
        view->select(row->thread.id);
    }
}

// ---------------------------------------------------------------------------------------------
// The right-hand side

void MessagesView::renderRight()
{
    const Loadable<MessagesInboxStore::Rows> &state = m_inbox->state();
    std::optional<InboxThread> row;
    QString key;
    // A selected thread gets the "thread:" key when its row exists or showsPushedThread allows it.
    // Otherwise the key falls through to the list's state: a selected id missing from a loaded,
    // non-empty list shows "choose".
    if (m_selected) {
        row = m_inbox->thread(*m_selected);
        if (row || showsPushedThread(*m_selected))
            key = QStringLiteral("thread:") + *m_selected;
    }
    if (key.isEmpty()) {
        if (state.isFailed())
            key = QStringLiteral("failed");
        else if (const MessagesInboxStore::Rows *rows = state.value())
            key = rows->empty() ? QStringLiteral("welcome") : QStringLiteral("choose");
        else
            key = QStringLiteral("loading");
    }
    // The same key keeps the pane and only hands it the fresh row, so a poll does not rebuild the
    // open conversation.
    if (key == m_rightKey) {
        if (m_conversationPane)
            m_conversationPane->setRow(row);
        return;
    }
    const bool welcome = key == QStringLiteral("welcome");
    const bool placeholder = welcome || key == QStringLiteral("choose");
    const QString title = welcome ? QStringLiteral("欢迎来到你的收件箱") : QStringLiteral("选择一条消息");
    const QString detail = welcome ? QStringLiteral("在这里与同学交流，分享学习中的新发现。")
                                   : QStringLiteral("从左侧选择会话，或发起新消息。");
    const bool wasPlaceholder = m_rightKey == QStringLiteral("welcome") || m_rightKey == QStringLiteral("choose");
    m_rightKey = key;
    // Both placeholders stand over the same "撰写消息": a poll that turns one into the other
    // changes their texts and leaves the button to a press under way.
    if (placeholder && wasPlaceholder && EmptyState::kept(m_rightContent, title, detail))
        return;
    if (m_rightContent)
        discardWidget(m_rightContent);
    // Cleared here and set again only when the new content is a conversation.
    m_conversationPane = nullptr;

    if (key.startsWith(QStringLiteral("thread:"))) {
        // Every pane this view builds gets the same conversation store and the same drafts object.
        m_conversationPane = new DMConversationPane(*m_selected, row, m_conversation, viewerId(), m_drafts, m_shell);
        connect(m_conversationPane, &DMConversationPane::profileRequested, this, &MessagesView::presentProfile);
        connect(m_conversationPane, &DMConversationPane::threadChanged, this,
                [this](const MessageThread &thread) { m_inbox->apply(thread); });
        m_rightContent = m_conversationPane;
    } else if (key == QStringLiteral("loading")) {
        m_rightContent = new LoadingState(QStringLiteral("正在载入消息…"));
    } else if (key == QStringLiteral("failed")) {
        // The inbox column shows the failure.
        m_rightContent = new QWidget;
    } else {
        auto *box = new QWidget;
        auto *stack = new QVBoxLayout(box);
        stack->setSpacing(Space::mPlus);
        stack->addStretch(1);
        stack->addWidget(new EmptyState(title, detail));
        auto *compose =
            new PillButton(QStringLiteral("撰写消息"), QStringLiteral("square.and.pencil"), PillButton::Style::Ink);
        compose->setObjectName(QStringLiteral("dmPlaceholderCompose"));
        connect(compose, &QAbstractButton::clicked, this, [this] { presentCompose(std::nullopt); });
        stack->addWidget(compose, 0, Qt::AlignHCenter);
        stack->addStretch(1);
        m_rightContent = box;
    }
    // Every piece of content other than a conversation shares one object name.
    if (!m_conversationPane)
        m_rightContent->setObjectName(QStringLiteral("dmPlaceholder"));
    m_right->addWidget(m_rightContent);
    // At once, not on the layout's next turn: the pane follows the selection.
    m_rightContent->show();
}
