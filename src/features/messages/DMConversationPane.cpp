/*
 * Shows one direct-message conversation: a header, an optional banner, the transcript and, while
 * the relationship is active, the composer. Every change of the conversation store calls render,
 * which rebuilds the header and the banner only when a key built from their inputs changes,
 * refills the transcript, and adds or removes the composer. Drafts live in the shared DMDrafts
 * keyed by thread id: the composer is seeded from it and writes each change back, and send reads
 * the text from there. Sending, answering a request, retrying an AI reply and reloading run as
 * coroutines that take the store's keep() and reach the pane and the shell only through QPointers,
 * so their endings check that those still exist.
 */
#include "features/messages/DMConversationPane.h"

#include "app/ShellStore.h"
#include "app/WebLinks.h"
#include "design/Discard.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "features/messages/DMAvatar.h"
#include "features/messages/DMComposer.h"
#include "features/messages/DMConversationStore.h"
#include "features/messages/DMDrafts.h"
#include "features/messages/DMMessageEditor.h"
#include "features/messages/DMTranscriptView.h"
#include "features/messages/DMViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

// The other user's id that marks the AI correspondent when the inbox row does not say so.
const QString orvaneIntelligenceId = QStringLiteral("orvane-intelligence");
// The relationship state in which the composer shows and send goes ahead.
const QString active = QStringLiteral("active");

// A one-pixel line with no corners, between header and banner and above the composer.
QWidget *divider()
{
    auto *line = new SurfaceWidget(Organic::divider, 0);
    line->setFixedHeight(1);
    return line;
}

// The frame every banner shares: the surface, its corners, and its distance from the pane's edges.
QWidget *bannerFrame(QWidget *content, const QString &objectName)
{
    auto *outer = new QWidget;
    outer->setObjectName(objectName);
    auto *margins = new QVBoxLayout(outer);
    margins->setContentsMargins(26, 16, 26, 0);
    auto *surface = new SurfaceWidget(Organic::surface, 22);
    auto *inside = new QVBoxLayout(surface);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(content);
    margins->addWidget(surface);
    return outer;
}

// The symbol and the wrapping text are both aligned to the top, so a long note grows downwards
// from beside the symbol.
QWidget *noteBanner(const QString &symbol, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 13, 16, 13);
    layout->setSpacing(11);
    layout->addWidget(symbolTile(symbol, 13, Organic::neutral800, Organic::neutral300, OrganicSurface::capsule, 30), 0,
                      Qt::AlignTop);
    auto *note = new SpacedText(text, OrganicFont::body(12.5), Organic::neutral800, 3);
    note->setObjectName(QStringLiteral("dmBannerText"));
    layout->addWidget(note, 1, Qt::AlignTop);
    return bannerFrame(row, QStringLiteral("dmNoteBanner"));
}

} // namespace

DMConversationPane::DMConversationPane(const QString &threadId, const std::optional<InboxThread> &row,
                                       Outliving<DMConversationStore> &store, const std::optional<QString> &viewerId,
                                       std::shared_ptr<DMDrafts> drafts, ShellStore &shell, QWidget *parent)
    : QWidget(parent)
    , m_threadId(threadId)
    , m_row(row)
    , m_store(store)
    , m_viewerId(viewerId)
    , m_drafts(std::move(drafts))
    , m_shell(shell)
{
    setObjectName(QStringLiteral("dmConversationPane"));
    fillBackground(this, Organic::bg);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QVBoxLayout;
    m_header->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_header);
    layout->addWidget(divider());
    m_bannerBox = new QVBoxLayout;
    m_bannerBox->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bannerBox);

    m_transcript = new DMTranscriptView;
    connect(m_transcript, &DMTranscriptView::retryRequested, this, &DMConversationPane::retryAI);
    layout->addWidget(m_transcript, 1);

    m_composerDivider = divider();
    layout->addWidget(m_composerDivider);

    // Any store change redraws the whole pane; each part below decides itself whether it needs
    // rebuilding.
    connect(m_store.get(), &DMConversationStore::changed, this, &DMConversationPane::render);
    // An empty thread id means every draft changed; otherwise only this thread's change reaches
    // the composer, and setDraft leaves an equal text and a running composition alone.
    connect(m_drafts.get(), &DMDrafts::changed, this, [this](const QString &changed) {
        if (m_composer && (changed.isEmpty() || changed == m_threadId))
            m_composer->setDraft(m_drafts->text(m_threadId));
    });
    render();
    // Set only after the first render, so the constructor's drawing never scrolls the transcript.
    m_renderedOnce = true;
}

DMConversationPane::~DMConversationPane()
{
    // A composer held in a pane being destroyed still hands over any text it was keeping back.
    keepGivenBack();
}

void DMConversationPane::keepGivenBack()
{
    // The composer goes: a failed send's text it held for the end of a composition goes to the
    // thread's draft, or to the composer of a pane built for the thread since.
    if (!m_composer)
        return;
    // The drafts forget this composer before its held text is taken, and only non-empty text is
    // handed to the thread's draft.
    m_drafts->forgetComposer(m_threadId, m_composer);
    const QString held = m_composer->takeGivenBack();
    if (!held.isEmpty())
        m_drafts->giveBack(m_threadId, held);
}

void DMConversationPane::setRow(const std::optional<InboxThread> &row)
{
    // An equal row returns without redrawing.
    if (row == m_row)
        return;
    m_row = row;
    render();
}

int DMConversationPane::bubbleWidth(int width)
{
    return DMTranscriptView::bubbleWidth(width);
}

// The store's loaded thread wins over the copy in the inbox row; null when neither exists.
const MessageThread *DMConversationPane::currentThread() const
{
    if (const auto &thread = m_store->thread())
        return &*thread;
    return m_row ? &m_row->thread : nullptr;
}

std::optional<CommunityPerson> DMConversationPane::otherPerson() const
{
    const MessageThread *thread = currentThread();
    return thread ? thread->otherUser : std::nullopt;
}

// The row's own flag is checked first; otherwise the other user's id decides, and a thread without
// another user is not the AI.
bool DMConversationPane::isOrvaneIntelligence() const
{
    if (m_row && m_row->isOrvaneIntelligence())
        return true;
    const MessageThread *thread = currentThread();
    return thread && thread->otherUser && thread->otherUser->id == orvaneIntelligenceId;
}

// The store's access wins over the row's; nullopt means not known. Callers compare with true or
// false, so unknown is neither: the subtitle then shows the no-reply text (it needs == true) while
// the banner shows no upgrade (it needs == false).
std::optional<bool> DMConversationPane::aiCanReply() const
{
    if (const auto &access = m_store->aiAccess())
        return access->canReply;
    if (m_row && m_row->aiAccess)
        return m_row->aiAccess->canReply;
    return std::nullopt;
}

QString DMConversationPane::displayName() const
{
    if (const auto person = otherPerson())
        return person->name;
    // Without a person: "Orvane 用户" when some thread is known, else "对话".
    return currentThread() ? QStringLiteral("Orvane 用户") : QStringLiteral("对话");
}

QString DMConversationPane::subtitle() const
{
    // For the AI the subtitle depends only on whether it can surely reply; the store's subtitle
    // and the programme line are never used then.
    if (isOrvaneIntelligence())
        return aiCanReply() == true ? QStringLiteral("AI 助教 · 私信问答按实际用量消耗 Credits")
                                    : QStringLiteral("AI 助教 · Free 可发送消息，升级 Plus 后获得 AI 回复");
    const QString fromStore = m_store->subtitle();
    if (!fromStore.isEmpty())
        return fromStore;
    const auto person = otherPerson();
    return person ? programmeLine(person->program, person->yearLabel) : QString();
}

// Order matters: the composer comes last so it is added below the transcript and its divider.
void DMConversationPane::render()
{
    renderHeader();
    renderBanner();
    renderTranscript();
    renderComposer();
}

void DMConversationPane::renderHeader()
{
    const std::optional<CommunityPerson> person = otherPerson();
    const bool ai = isOrvaneIntelligence();
    const QString name = displayName();
    const QString sub = subtitle();
    // The profile button is offered only for a real person who is not the AI.
    const bool offersProfile = person && !ai;
    QStringList keyParts{name, sub, ai ? QStringLiteral("ai") : QString(), offersProfile ? person->id : QString()};
    if (person)
        keyParts << person->initials << person->avatarUrl.value_or(QString());
    // Parts are joined with the control character 0x1f so neighbours cannot run together: name
    // "ab" with subtitle "c" and name "a" with subtitle "bc" give different keys.
    const QString key = keyParts.join(QChar(0x1f));
    // An unchanged key with a header already built keeps the existing widgets.
    if (m_headerContent && key == m_headerKey)
        return;
    m_headerKey = key;
    if (m_headerContent)
        discardWidget(m_headerContent);

    m_headerContent = new QWidget;
    m_headerContent->setObjectName(QStringLiteral("dmConversationHeader"));
    auto *row = new QHBoxLayout(m_headerContent);
    row->setContentsMargins(26, 20, 26, 20);
    row->setSpacing(12);
    row->addWidget(dmAvatar(person, ai, 42, false), 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    QLabel *nameLabel = plainLabel(name, OrganicFont::body(15.5, QFont::Bold), Organic::text);
    nameLabel->setObjectName(QStringLiteral("dmConversationName"));
    column->addWidget(nameLabel);
    if (!sub.isEmpty()) {
        QLabel *subLabel = plainLabel(sub, OrganicFont::body(12, QFont::DemiBold), Organic::sage700);
        subLabel->setObjectName(QStringLiteral("dmConversationSubtitle"));
        column->addWidget(subLabel);
    }
    row->addLayout(column, 1);
    if (offersProfile) {
        auto *profile = new PillButton(QStringLiteral("查看主页"), std::nullopt, PillButton::Style::Outline,
                                       PillButton::Size::Compact);
        profile->setObjectName(QStringLiteral("dmProfileButton"));
        profile->setToolTip(plainToolTip(QStringLiteral("查看 %1 的主页").arg(person->name)));
        // A copy, so a click emits the person as shown when the button was built, not whatever the
        // pane holds later.
        const CommunityPerson shown = *person;
        connect(profile, &QAbstractButton::clicked, this, [this, shown] { Q_EMIT profileRequested(shown); });
        row->addWidget(profile, 0, Qt::AlignVCenter);
    }
    m_header->addWidget(m_headerContent);
}

void DMConversationPane::renderBanner()
{
    const DMConversationStore &store = *m_store;
    enum class Banner { None, Request, Outgoing, Rejected, Blocked, Upgrade, Closed };
    Banner banner = Banner::None;
    QString requester;
    // Banners follow the store's loaded thread only; with no thread loaded there is none, even if
    // the row knows one.
    if (!store.thread()) {
        banner = Banner::None;
    } else if (store.isIncomingRequest(m_viewerId)) {
        banner = Banner::Request;
        // Without another user the request names "对方".
        requester = store.thread()->otherUser ? store.thread()->otherUser->name : QStringLiteral("对方");
    } else if (store.isOutgoingRequest(m_viewerId)) {
        banner = Banner::Outgoing;
    } else {
        const std::optional<QString> state = store.relationshipState();
        if (state == QStringLiteral("rejected"))
            banner = Banner::Rejected;
        else if (state == QStringLiteral("blocked"))
            banner = Banner::Blocked;
        else if (state == active)
            banner = isOrvaneIntelligence() && aiCanReply() == false ? Banner::Upgrade : Banner::None;
        else
            banner = Banner::Closed;
    }
    // The key is the banner's enum value, the requester and whether a response is running: a
    // request from A while a response runs gives "1A1", so the end of the response rebuilds the
    // buttons.
    const QString key = QString::number(int(banner)) + requester + (store.isResponding() ? u'1' : u'0');
    if (key == m_bannerKey)
        return;
    m_bannerKey = key;
    if (m_banner)
        discardWidget(m_banner);
    // Cleared before the switch so Banner::None leaves no banner behind.
    m_banner = nullptr;

    switch (banner) {
    case Banner::None:
        return;
    case Banner::Request: {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(18, 14, 14, 14);
        layout->setSpacing(14);
        layout->addWidget(symbolLabel(QStringLiteral("checkmark.shield.fill"), 20, Organic::sage700), 0,
                          Qt::AlignVCenter);
        auto *column = new QVBoxLayout;
        column->setSpacing(3);
        QLabel *title = plainLabel(QStringLiteral("接受来自 %1 的消息？").arg(requester),
                                   OrganicFont::body(14, QFont::Bold), Organic::text, true);
        title->setObjectName(QStringLiteral("dmRequestTitle"));
        column->addWidget(title);
        column->addWidget(
            plainLabel(QStringLiteral("接受后双方可以继续发送消息；拒绝后会关闭这次请求。接受前不会发送已读回执。"),
                       OrganicFont::body(12), Organic::neutral700, true));
        layout->addLayout(column, 1);
        layout->addSpacing(12);
        auto *reject =
            new PillButton(QStringLiteral("拒绝"), std::nullopt, PillButton::Style::Outline, PillButton::Size::Compact);
        reject->setObjectName(QStringLiteral("dmRejectButton"));
        // While a response runs, reject is disabled and accept shows loading; both are rebuilt
        // when it ends.
        reject->setEnabled(!store.isResponding());
        connect(reject, &QAbstractButton::clicked, this, [this] { respond(false); });
        auto *accept =
            new PillButton(QStringLiteral("接受"), std::nullopt, PillButton::Style::Accent, PillButton::Size::Compact);
        accept->setObjectName(QStringLiteral("dmAcceptButton"));
        accept->setLoading(store.isResponding());
        connect(accept, &QAbstractButton::clicked, this, [this] { respond(true); });
        layout->addWidget(reject, 0, Qt::AlignVCenter);
        // Spacing of 8 minus the layout's 14, here -6, goes between the two buttons.
        layout->addSpacing(8 - layout->spacing());
        layout->addWidget(accept, 0, Qt::AlignVCenter);
        m_banner = bannerFrame(row, QStringLiteral("dmRequestBanner"));
        break;
    }
    case Banner::Outgoing:
        m_banner =
            noteBanner(QStringLiteral("lock.fill"),
                       QStringLiteral("对方接受消息请求前，只能发送一条消息。请求已发送，对方接受后就能继续聊天。"));
        break;
    case Banner::Rejected:
        m_banner =
            noteBanner(QStringLiteral("hand.raised.fill"), QStringLiteral("这次消息请求未被接受，无法继续发送。"));
        break;
    case Banner::Blocked:
        m_banner = noteBanner(QStringLiteral("hand.raised.fill"),
                              QStringLiteral("目前无法互动。你可以在对方资料中检查屏蔽设置。"));
        break;
    case Banner::Closed:
        m_banner = noteBanner(QStringLiteral("info.circle.fill"), QStringLiteral("这个会话已经关闭了。"));
        break;
    case Banner::Upgrade: {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 13, 14, 13);
        layout->setSpacing(14);
        layout->addWidget(
            symbolTile(QStringLiteral("sparkles"), 13, Qt::white, Organic::accent2, OrganicSurface::capsule, 30), 0,
            Qt::AlignVCenter);
        auto *text =
            new SpacedText(QStringLiteral("Free 可以发送消息；升级 Plus 及以上会员后 Orvane Intelligence 才会回复。"),
                           OrganicFont::body(12.5), Organic::neutral800, 3);
        text->setObjectName(QStringLiteral("dmBannerText"));
        layout->addWidget(text, 1, Qt::AlignVCenter);
        auto *plan = new PillButton(QStringLiteral("升级 Orvane Plan"), QStringLiteral("arrow.up.right"),
                                    PillButton::Style::Sage, PillButton::Size::Compact);
        plan->setObjectName(QStringLiteral("dmPlanButton"));
        plan->setToolTip(QStringLiteral("在浏览器中打开 Orvane Plan"));
        // The button is the connection's context, so the connection goes with the button.
        connect(plan, &QAbstractButton::clicked, plan, [] { WebLinks::openPlan(); });
        layout->addWidget(plan, 0, Qt::AlignVCenter);
        m_banner = bannerFrame(row, QStringLiteral("dmUpgradeBanner"));
        break;
    }
    }
    m_bannerBox->addWidget(m_banner);
}

void DMConversationPane::renderTranscript()
{
    const DMConversationStore &store = *m_store;
    const auto &state = store.state();

    // What stands above the messages: the loading, the failure or the empty transcript.
    QString stateKey;
    // Idle counts as loading, so the loading lead shows before the first fetch; a non-empty list
    // leaves the key empty and no lead.
    if (state.isIdle() || state.isLoading())
        stateKey = QStringLiteral("loading");
    else if (state.isFailed())
        stateKey = QStringLiteral("failed");
    else if (state.value()->empty())
        stateKey = QStringLiteral("empty");
    // The same failure again keeps the existing error lead and only passes it the new message
    // through ErrorState::kept.
    if (stateKey == m_stateKey && state.isFailed()) {
        m_transcript->setLead(ErrorState::kept(m_transcript->lead(), state.message()));
    } else if (stateKey != m_stateKey) {
        m_stateKey = stateKey;
        QWidget *lead = nullptr;
        if (stateKey == QLatin1String("loading"))
            lead = new LoadingState(QStringLiteral("正在载入消息…"));
        else if (state.isFailed())
            lead = new ErrorState(state.message(), [this] { reloadInBackground(m_store.keep()); });
        else if (stateKey == QLatin1String("empty"))
            lead = new EmptyState(QStringLiteral("还没有消息"), QStringLiteral("说点什么开始这段对话。"));
        if (lead)
            lead->setObjectName(QStringLiteral("dmTranscriptState"));
        // A null lead, for a transcript with messages, removes the one shown.
        m_transcript->setLead(lead);
    }

    DMTranscriptContext context;
    context.viewerId = m_viewerId;
    context.orvaneIntelligence = isOrvaneIntelligence();
    // Only a known yes counts as able to reply.
    context.canReply = aiCanReply() == true;
    context.replies = &store.aiReplies();
    context.retryingMessageId = store.retryingMessageId();
    // Follow a new last message, and bring a freshly loaded transcript to its end; never on the
    // first drawing.
    const auto *messages = state.value();
    const std::optional<QString> lastId =
        messages && !messages->empty() ? std::optional<QString>(messages->back().id) : std::nullopt;
    const bool loading = state.isLoading();
    DMTranscriptView::ToEnd toEnd = DMTranscriptView::ToEnd::Stay;
    // After the first drawing, a new last message id eases to the end; the same last id when a
    // load has just finished jumps there, as when a reload brings back the same messages.
    if (m_renderedOnce) {
        if (lastId != m_lastMessageId)
            toEnd = DMTranscriptView::ToEnd::Ease;
        else if (m_wasLoading && !loading)
            toEnd = DMTranscriptView::ToEnd::Jump;
    }
    // Without a value, as while loading or after a failure, the transcript gets an empty item
    // list.
    m_transcript->setItems(messages ? dmTranscriptItems(*messages, context) : std::vector<DMTranscriptItem>(), toEnd);
    m_lastMessageId = lastId;
    m_wasLoading = loading;
}

void DMConversationPane::renderComposer()
{
    // The composer shows only in the active state; leaving it keeps any held text in the drafts
    // before the composer is discarded.
    const bool shows = m_store->relationshipState() == active;
    m_composerDivider->setVisible(shows);
    if (!shows) {
        keepGivenBack();
        if (m_composer)
            discardWidget(m_composer);
        m_composer = nullptr;
        return;
    }
    // Built once per appearance: seeded from the thread's draft, writing each change back, and
    // registered with the drafts for the thread.
    if (!m_composer) {
        m_composer = new DMComposer([this] { send(); });
        m_composer->setDraft(m_drafts->text(m_threadId));
        connect(m_composer, &DMComposer::draftChanged, this,
                [this](const QString &draft) { m_drafts->setText(m_threadId, draft); });
        // Added at the end of the pane's layout, below the composer divider.
        static_cast<QVBoxLayout *>(layout())->addWidget(m_composer);
        m_drafts->setComposer(m_threadId, m_composer);
    }
    // The sending state and the last error are refreshed on every render.
    m_composer->setSending(m_store->isSending());
    m_composer->setErrorText(m_sendError);
}

void DMConversationPane::send()
{
    // The text comes from the drafts, trimmed; an empty body, a send already running or a
    // relationship that is not active stops here.
    const QString body = m_drafts->text(m_threadId).trimmed();
    if (body.isEmpty() || m_store->isSending() || m_store->relationshipState() != active)
        return;
    // The draft is cleared and the error reset before the send starts, so the composer empties and
    // loses its error at once.
    m_drafts->setText(m_threadId, QString());
    m_sendError.reset();
    renderComposer();
    sendInBackground(m_store.keep(), m_drafts, QPointer<ShellStore>(&m_shell), QPointer<DMConversationPane>(this),
                     m_threadId, body);
}

void DMConversationPane::respond(bool accept)
{
    respondInBackground(m_store.keep(), QPointer<ShellStore>(&m_shell), QPointer<DMConversationPane>(this), accept);
}

void DMConversationPane::retryAI(const QString &messageId)
{
    retryAIInBackground(m_store.keep(), QPointer<ShellStore>(&m_shell), messageId);
}

// Everything is taken by value or by guarded pointer; a nullopt result means the send succeeded
// and nothing more happens.
QCoro::Task<void> DMConversationPane::sendInBackground(Outliving<DMConversationStore>::Keep store,
                                                       std::shared_ptr<DMDrafts> drafts, QPointer<ShellStore> shell,
                                                       QPointer<DMConversationPane> pane, QString threadId,
                                                       QString body)
{
    QCoro::Task<std::optional<QString>> sending = store->send(body);
    const std::optional<QString> failure = co_await sending;
    if (!failure)
        co_return;
    // The error is shown only if the pane still exists and the toast only if the shell does; the
    // text goes back to the drafts either way.
    if (pane) {
        pane->m_sendError = failure;
        pane->renderComposer();
    }
    if (shell)
        shell->toasts().show(*failure);
    // Nothing typed is lost: the text goes back before whatever was typed since, through the
    // composer that shows the thread now (this pane's or one built since), which waits for an
    // input method's composition to end.
    drafts->giveBack(threadId, body);
}

QCoro::Task<void> DMConversationPane::respondInBackground(Outliving<DMConversationStore>::Keep store,
                                                          QPointer<ShellStore> shell, QPointer<DMConversationPane> pane,
                                                          bool accept)
{
    QCoro::Task<bool> answering = store->respondToRequest(accept);
    const bool taken = co_await answering;
    // A failed answer gets a toast worded for accepting or rejecting and nothing else.
    if (!taken) {
        if (shell)
            shell->toasts().show(accept ? QStringLiteral("无法接受消息请求，请稍后再试。")
                                        : QStringLiteral("无法拒绝消息请求，请稍后再试。"));
        co_return;
    }
    // Without a loaded thread after a successful answer there is neither signal nor toast.
    if (!store->thread())
        co_return;
    // The pane, if it still exists, reports the updated thread before the success toast.
    if (pane)
        Q_EMIT pane->threadChanged(*store->thread());
    if (shell)
        shell->toasts().show(accept ? QStringLiteral("已接受消息请求") : QStringLiteral("已拒绝消息请求"));
}

QCoro::Task<void> DMConversationPane::retryAIInBackground(Outliving<DMConversationStore>::Keep store,
                                                          QPointer<ShellStore> shell, QString messageId)
{
    QCoro::Task<std::optional<QString>> retrying = store->retryAI(messageId);
    const std::optional<QString> failure = co_await retrying;
    // A failed retry only shows its message as a toast; success shows nothing here.
    if (failure && shell)
        shell->toasts().show(*failure);
}

QCoro::Task<void> DMConversationPane::reloadInBackground(Outliving<DMConversationStore>::Keep store)
{
    // The keep passed in is held by this coroutine until the reload has finished.
    QCoro::Task<void> reloading = store->retry();
    co_await reloading;
}
