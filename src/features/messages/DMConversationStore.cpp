/*
 * The store behind one direct-message thread: it loads the thread's transcript through a keyed
 * loader, polls it while run() is active, and carries out sending, answers to a message request,
 * AI-reply retries and read receipts. open() clears everything that belongs to the previous thread
 * when the thread changes, then fetches. adopt() splits each answer into the message list, the
 * thread record and the map of AI replies. Actions are unkeyed requests that run side by side.
 * When one succeeds it patches the shown list or thread and cancels any transcript fetch still
 * under way, so that a stale answer cannot undo it. run() loops through wait, silent fetch and
 * settle until stop() or a newer run changes the generation.
 */
#include "features/messages/DMConversationStore.h"

#include "app/SleepClock.h"
#include "features/messages/DMTimeFormat.h"
#include "features/messages/DMViewer.h"
#include "features/messages/MessagesAPI.h"
#include "network/APIError.h"
#include "network/OrvaneAPI/Messages.h"
#include "support/AppBus.h"
#include "support/ErrorText.h"

#include <algorithm>

namespace {

// Transcript fetches are keyed, so the next one supersedes the last; actions are not, and run
// to their end side by side. The poll's wait is a kind of its own, which stop() ends.
const QString conversationFetchKind = QStringLiteral("transcript");
const QString conversationPollKind = QStringLiteral("poll");
const QString conversationUnkeyed;

const QString conversationNoThreadText = QStringLiteral("请先选择一个会话。");

// A fetch shows nothing until its outcome; a failure replaces what is on show unless the fetch
// is silent. A cancelled one changes nothing.
LoaderPolicy conversationPolicy(bool silent)
{
    return {.whileLoading = LoaderPolicy::WhileLoading::KeepState,
            .onFailure = silent ? LoaderPolicy::OnFailure::KeepShown : LoaderPolicy::OnFailure::ShowFailure,
            .onCancel = LoaderPolicy::OnCancel::KeepState};
}

} // namespace

// Uses the monotonic clock; the other constructor takes any clock, and the poll's waits sleep on
// it.
DMConversationStore::DMConversationStore(QObject *parent)
    : DMConversationStore(SleepClock::monotonic(), parent)
{}

// The loader emits changed() on every state change, shows failures by default, and passes each
// answer through adopt() before showing it. Signing out ends any polling run.
DMConversationStore::DMConversationStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_messages([this] { Q_EMIT changed(); }, conversationPolicy(false),
                 [this](DMConversation answer) { return adopt(std::move(answer)); })
{
    // An answer for a thread no longer shown is dropped, whether or not a newer fetch started.
    m_messages.keyedBy([this] { return m_threadId.value_or(QString()); });
    connect(&AppBus::instance(), &AppBus::signedOut, this, &DMConversationStore::stop);
}

DMConversationStore::~DMConversationStore() = default;

void DMConversationStore::setBlocked(bool blocked)
{
    // Setting the same value again emits nothing, so listeners do not redraw for nothing.
    if (m_isBlocked == blocked)
        return;
    m_isBlocked = blocked;
    Q_EMIT changed();
}

// Blocking overrides what the thread says. For example, a blocked store with no thread loaded
// still gives "blocked"; an unblocked one without a thread gives nullopt.
std::optional<QString> DMConversationStore::relationshipState() const
{
    if (m_isBlocked)
        return QStringLiteral("blocked");
    if (!m_thread)
        return std::nullopt;
    return m_thread->relationshipState;
}

bool DMConversationStore::isIncomingRequest(const std::optional<QString> &viewerId) const
{
    // The request is passed only once a thread is loaded; otherwise nullopt goes in its place.
    return DMViewer::isIncomingRequest(relationshipState(), m_thread ? m_thread->request : std::nullopt, viewerId);
}

bool DMConversationStore::isOutgoingRequest(const std::optional<QString> &viewerId) const
{
    return DMViewer::isOutgoingRequest(relationshipState(), m_thread ? m_thread->request : std::nullopt, viewerId);
}

QString DMConversationStore::subtitle() const
{
    // Empty while the other person is not yet known.
    if (!m_thread || !m_thread->otherUser)
        return QString();
    return programmeLine(m_thread->otherUser->program, m_thread->otherUser->yearLabel);
}

QCoro::Task<void> DMConversationStore::open(QString threadId)
{
    // Switching threads drops the old thread, its AI access and replies, its retry flag and its
    // read-receipt memory. Reopening the shown thread keeps a loaded transcript on show, and only
    // shows loading if nothing has loaded yet.
    if (!shows(threadId)) {
        m_threadId = threadId;
        m_thread.reset();
        m_aiAccess.reset();
        m_aiReplies.clear();
        m_retryingMessageId.reset();
        m_readReceiptSent.reset();
        m_messages.forget(LoaderPolicy::Forget::ShowLoading);
    } else if (!m_messages.state().isLoaded()) {
        m_messages.forget(LoaderPolicy::Forget::ShowLoading);
    }
    co_await fetch(threadId, false);
}

QCoro::Task<void> DMConversationStore::fetch(QString threadId, bool silent)
{
    // Asked for a thread no longer shown, there is nothing its answer could be shown in.
    if (!shows(threadId))
        co_return;
    QCoro::Task<DMConversation> call = m_requests.run(conversationFetchKind, &MessagesAPI::conversation, threadId);
    co_await m_messages.load(std::move(call), conversationPolicy(silent));
}

DMConversationStore::Messages DMConversationStore::adopt(DMConversation answer)
{
    // An answer without a thread keeps the previous thread record and AI access. The reply map is
    // rebuilt entirely from this answer, so a reply missing from it disappears; for a repeated id,
    // the later item wins.
    if (answer.thread) {
        m_thread = answer.thread->thread;
        m_aiAccess = answer.thread->aiAccess;
    }
    Messages messages;
    std::map<QString, OrvaneAIReply> replies;
    for (DMMessage &item : answer.items) {
        if (item.aiReply)
            replies.insert_or_assign(item.message.id, *item.aiReply);
        messages.push_back(std::move(item.message));
    }
    m_aiReplies = std::move(replies);
    return messages;
}

void DMConversationStore::endEarlierFetch()
{
    // A transcript on its way was read by the service before this change and would undo it until
    // the next poll: the sent message gone, the request pending again, the retried reply failed
    // again. The poll brings it anew.
    m_requests.cancel(conversationFetchKind);
}

QCoro::Task<void> DMConversationStore::retry()
{
    if (!m_threadId)
        co_return;
    // Shows loading first, and the fetch is not silent, so a failure replaces what was shown.
    m_messages.forget(LoaderPolicy::Forget::ShowLoading);
    const QString threadId = *m_threadId;
    co_await fetch(threadId, false);
}

// Gives nullopt on success, or the text to show. Only one send runs at a time.
QCoro::Task<std::optional<QString>> DMConversationStore::send(QString body)
{
    if (!m_threadId)
        co_return std::optional<QString>(conversationNoThreadText);
    if (m_isSending)
        co_return std::optional<QString>(QStringLiteral("消息正在发送，请稍候。"));
    m_isSending = true;
    Q_EMIT changed();

    // Taken before the await, because open() may switch m_threadId meanwhile.
    const QString threadId = *m_threadId;
    std::optional<DMMessage> sent;
    std::optional<QString> failure;
    try {
        DMMessage stored = co_await m_requests.run(conversationUnkeyed, &MessagesAPI::sendMessage, threadId, body);
        sent.emplace(std::move(stored));
    } catch (const std::exception &error) {
        failure = friendlySendError(error);
    }
    m_isSending = false;
    // The list is patched only if the same thread is still shown. Otherwise the changed() below
    // only clears the sending state.
    if (sent && shows(threadId)) {
        const QString id = sent->message.id;
        if (sent->aiReply)
            m_aiReplies.insert_or_assign(id, *sent->aiReply);
        else
            m_aiReplies.erase(id);
        // The poll may have brought the message first.
        Messages messages = state().value() ? *state().value() : Messages();
        // For example, if the poll already delivered the sent message's id, the list stays as it
        // is. It is still shown again, and the earlier fetch is still cancelled.
        const bool there =
            std::any_of(messages.begin(), messages.end(), [&](const ChatMessage &message) { return message.id == id; });
        if (!there)
            messages.push_back(sent->message);
        endEarlierFetch();
        m_messages.show(std::move(messages));
    } else {
        Q_EMIT changed();
    }
    co_return failure;
}

QCoro::Task<std::optional<QString>> DMConversationStore::retryAI(QString messageId)
{
    if (!m_threadId)
        co_return std::optional<QString>(conversationNoThreadText);
    if (m_retryingMessageId)
        co_return std::optional<QString>(QStringLiteral("正在重试，请稍候。"));
    m_retryingMessageId = messageId;
    Q_EMIT changed();

    const QString threadId = *m_threadId;
    bool succeeded = false;
    std::optional<OrvaneAIReply> reply;
    std::optional<QString> failure;
    try {
        std::optional<OrvaneAIReply> started =
            co_await m_requests.run(conversationUnkeyed, &MessagesAPI::retryAI, threadId, messageId);
        reply = std::move(started);
        succeeded = true;
    } catch (const std::exception &error) {
        failure = friendlySendError(error);
    }
    // A thread opened since has its own retry flag: opening it cleared this one's.
    if (shows(threadId)) {
        if (succeeded) {
            if (reply)
                m_aiReplies.insert_or_assign(messageId, *reply);
            else
                m_aiReplies.erase(messageId);
            endEarlierFetch();
        }
        m_retryingMessageId.reset();
    }
    Q_EMIT changed();
    co_return failure;
}

QCoro::Task<bool> DMConversationStore::respondToRequest(bool accept)
{
    // Gives true only when the service took the answer; gives false at once when busy or when
    // there is no request.
    if (m_isResponding || !m_thread || !m_thread->request)
        co_return false;
    m_isResponding = true;
    Q_EMIT changed();

    // Captured so that a thread switched during the call is not patched.
    const std::optional<QString> shownThread = m_threadId;
    const QString requestId = m_thread->request->id;
    bool taken = false;
    try {
        if (accept)
            co_await m_requests.run(conversationUnkeyed, &OrvaneAPI::acceptMessageRequest, requestId);
        else
            co_await m_requests.run(conversationUnkeyed, &OrvaneAPI::rejectMessageRequest, requestId);
        taken = true;
    } catch (const std::exception &) {
        // The pane shows its own text for a refusal.
    }
    m_isResponding = false;
    // The thread and request are checked again because open() resets the thread. The local state
    // then mirrors the answer without waiting for the poll: accept gives active/accepted, reject
    // gives rejected/rejected.
    if (taken && m_threadId == shownThread && m_thread && m_thread->request) {
        m_thread->relationshipState = accept ? QStringLiteral("active") : QStringLiteral("rejected");
        m_thread->request->state = accept ? QStringLiteral("accepted") : QStringLiteral("rejected");
        endEarlierFetch();
    }
    Q_EMIT changed();
    co_return taken;
}

QCoro::Task<bool> DMConversationStore::markReadIfNeeded(std::optional<QString> viewerId)
{
    // Receipts go only in an active relationship. The newest message not sent by the viewer is the
    // one read through.
    if (!m_threadId || relationshipState() != QStringLiteral("active"))
        co_return false;
    const Messages *messages = state().value();
    if (!messages)
        co_return false;
    const auto newestIncoming = std::find_if(messages->rbegin(), messages->rend(), [&](const ChatMessage &message) {
        return !DMViewer::is(message.senderId, viewerId);
    });
    // Nothing is sent if that message is already read or a receipt for it is already out.
    if (newestIncoming == messages->rend() || newestIncoming->readAt || m_readReceiptSent == newestIncoming->id)
        co_return false;

    const QString through = newestIncoming->id;
    const QString threadId = *m_threadId;
    // Recorded before the await, so a settle that overlaps does not send the same receipt twice.
    m_readReceiptSent = through;
    bool taken = false;
    try {
        co_await m_requests.run(conversationUnkeyed, &MessagesAPI::markRead, threadId, through);
        taken = true;
    } catch (const std::exception &) {
        // Sent again at the next settlement.
    }
    if (!taken) {
        // Cleared only if no newer receipt has replaced it, so the next settle can send it again.
        if (m_readReceiptSent == through)
            m_readReceiptSent.reset();
        co_return false;
    }
    if (shows(threadId)) {
        // The receipt covers everything up to the newest incoming message, so every unread
        // incoming message takes the same local stamp.
        const QString now = DMTimeFormat::stamp();
        m_messages.edit([&](Messages &shown) {
            for (ChatMessage &message : shown) {
                if (!DMViewer::is(message.senderId, viewerId) && !message.readAt)
                    message.readAt = now;
            }
        });
    }
    co_return true;
}

QCoro::Task<void> DMConversationStore::run(QString threadId, std::optional<QString> viewerId)
{
    if (m_running)
        stop();
    // Both a run and stop() bump the generation. For example, run(A) takes 1; run(B) calls stop()
    // (2) and takes 3. A's sleep is cancelled, and A finds 1 ≠ 3, so it exits.
    const quint64 generation = ++m_runGeneration;
    m_running = true;
    co_await open(threadId);
    co_await settle(generation, threadId, viewerId);
    while (generation == m_runGeneration) {
        try {
            const std::chrono::milliseconds interval = pollInterval;
            co_await m_requests.run(conversationPollKind, &SleepClock::sleep, &m_clock, interval);
        } catch (const OperationCancelled &) {
            break;
        }
        if (generation != m_runGeneration)
            break;
        // Polls whichever thread is shown now. The fetch is silent, so a failed poll keeps the
        // transcript on show.
        if (m_threadId) {
            const QString shown = *m_threadId;
            co_await fetch(shown, true);
        }
        co_await settle(generation, threadId, viewerId);
    }
    // Only the latest run clears the flag; a superseded one leaves it to the newer run.
    if (generation == m_runGeneration)
        m_running = false;
}

void DMConversationStore::stop()
{
    ++m_runGeneration;
    m_running = false;
    // Cancels only the poll's wait. Fetches and actions already under way finish.
    m_requests.cancel(conversationPollKind);
}

QCoro::Task<void> DMConversationStore::settle(quint64 generation, QString threadId, std::optional<QString> viewerId)
{
    // A superseded run neither announces settling nor sends a receipt.
    if (generation != m_runGeneration)
        co_return;
    Q_EMIT settling(threadId);
    const bool taken = co_await markReadIfNeeded(viewerId);
    if (taken)
        Q_EMIT readReceiptTaken(threadId);
}

QString DMConversationStore::friendlySendError(const std::exception &error)
{
    // Only the server's relationship refusal gets its own text; every other error goes through the
    // general message.
    const auto *refusal = dynamic_cast<const APIError *>(&error);
    if (refusal && refusal->kind() == APIError::Kind::Server &&
        refusal->code() == QStringLiteral("user_relationship_unavailable"))
        return QStringLiteral("你们目前无法互动。请检查屏蔽设置。");
    return orvaneMessage(error);
}
