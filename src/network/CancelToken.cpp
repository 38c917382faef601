/*
 * Backs CancelToken with a shared CancelState, so every copy of a token sees one cancelled flag,
 * one reply list and one action list. cancel() sets the flag once, then aborts the replies still
 * running and runs the actions; attaching or registering after that acts at once. current() and
 * Use share one static slot for the ambient state, which Use swaps in and restores on destruction.
 */
#include "network/CancelToken.h"

#include <QNetworkReply>

struct CancelState
{
    bool cancelled = false;
    // QPointer turns a deleted reply into null, so it is pruned instead of aborted through a
    // dangling pointer.
    std::vector<QPointer<QNetworkReply>> replies;
    std::vector<std::pair<int, std::function<void()>>> actions;
    // Starts at 1 because 0 is the id returned when no action is kept.
    int nextId = 1;
};

namespace {
std::shared_ptr<CancelState> &currentState()
{
    // All client work runs on the GUI thread; one ambient slot is enough.
    static std::shared_ptr<CancelState> state;
    return state;
}
} // namespace

CancelToken::CancelToken() = default;

CancelToken::CancelToken(std::shared_ptr<CancelState> state)
    : m_state(std::move(state))
{}

CancelToken CancelToken::create()
{
    return CancelToken(std::make_shared<CancelState>());
}

bool CancelToken::isCancelled() const
{
    return m_state && m_state->cancelled;
}

void CancelToken::cancel()
{
    if (!m_state || m_state->cancelled)
        return;
    // Keep the state alive: aborting resumes the waiting calls, which may drop their tokens.
    const auto state = m_state;
    state->cancelled = true;
    // Both lists are moved out before anything runs, so an abort or action that touches this token
    // edits fresh lists rather than the ones being walked.
    const auto replies = std::exchange(state->replies, {});
    const auto actions = std::exchange(state->actions, {});
    for (const auto &reply : replies) {
        if (reply && reply->isRunning())
            reply->abort();
    }
    for (const auto &[id, action] : actions)
        action();
}

void CancelToken::attach(QNetworkReply *reply)
{
    if (!m_state)
        return;
    if (m_state->cancelled) {
        reply->abort();
        return;
    }
    // Pruning on each attach keeps finished replies from piling up.
    std::erase_if(m_state->replies, [](const QPointer<QNetworkReply> &r) { return r.isNull(); });
    m_state->replies.emplace_back(reply);
}

void CancelToken::detach(QNetworkReply *reply)
{
    if (!m_state)
        return;
    std::erase_if(m_state->replies, [reply](const QPointer<QNetworkReply> &r) { return r.isNull() || r == reply; });
}

int CancelToken::onCancel(std::function<void()> action)
{
    if (!m_state)
        return 0;
    // Nothing is stored here; since no entry ever has id 0, removeOnCancel(0) removes nothing.
    if (m_state->cancelled) {
        action();
        return 0;
    }
    const int id = m_state->nextId++;
    m_state->actions.emplace_back(id, std::move(action));
    return id;
}

void CancelToken::removeOnCancel(int id)
{
    if (!m_state)
        return;
    std::erase_if(m_state->actions, [id](const auto &entry) { return entry.first == id; });
}

CancelToken CancelToken::current()
{
    // An empty slot gives a token without state, which is never cancelled.
    return CancelToken(currentState());
}

// The previous state is kept, so nested Uses restore in reverse order.
CancelToken::Use::Use(const CancelToken &token)
    : m_previous(std::exchange(currentState(), token.m_state))
{}

CancelToken::Use::~Use()
{
    currentState() = std::move(m_previous);
}
