/*
 * Keeps the calls of one scope by kind. begin registers a fresh token, replacing a running call of
 * the same kind after marking it superseded. finish drops the record only if it still belongs to
 * that call. cancel and cancelAll abort calls without marking them superseded. The destructor
 * marks the owner dead before cancelling, so resumed calls throw OwnerGone.
 */
#include "network/RequestScope.h"

#include <QCoreApplication>
#include <QMetaObject>

RequestScope::~RequestScope()
{
    *m_alive = false;
    cancelAll();
}

bool RequestScope::ResumeFromEventLoop::await_ready() const noexcept
{
    // Without an application there is no event loop, so the coroutine continues at once.
    return !QCoreApplication::instance();
}

void RequestScope::ResumeFromEventLoop::await_suspend(std::coroutine_handle<> handle) const
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

RequestScope::Call RequestScope::begin(const QString &kind)
{
    Call call{CancelToken::create(), std::make_shared<bool>(false)};
    if (kind.isEmpty()) {
        // Unkeyed calls never supersede one another, so finished or cancelled tokens are pruned
        // here to keep the list from growing.
        std::erase_if(m_unkeyed, [](const CancelToken &t) { return t.isCancelled(); });
        m_unkeyed.push_back(call.token);
    } else {
        const auto previous = m_byKind.find(kind);
        if (previous != m_byKind.end()) {
            // Marked before the cancel: aborting may end the call right here.
            *previous->second.superseded = true;
            CancelToken replaced = previous->second.token;
            m_byKind.erase(previous);
            replaced.cancel();
        }
        m_byKind.emplace(kind, call);
    }
    return call;
}

void RequestScope::finish(const QString &kind, const CancelToken &token)
{
    if (kind.isEmpty()) {
        std::erase(m_unkeyed, token);
        return;
    }
    const auto it = m_byKind.find(kind);
    // A replaced call that ends late must not erase the record of the call that replaced it.
    if (it != m_byKind.end() && it->second.token == token)
        m_byKind.erase(it);
}

void RequestScope::cancel(const QString &kind)
{
    const auto it = m_byKind.find(kind);
    if (it == m_byKind.end())
        return;
    CancelToken token = it->second.token;
    m_byKind.erase(it);
    token.cancel();
}

void RequestScope::cancelAll()
{
    // Both containers are emptied before any cancel, since whatever a cancel resumes may call
    // finish or begin on them.
    auto byKind = std::exchange(m_byKind, {});
    auto unkeyed = std::exchange(m_unkeyed, {});
    for (auto &[kind, call] : byKind)
        call.token.cancel();
    for (auto &token : unkeyed)
        token.cancel();
}

bool RequestScope::isRunning(const QString &kind) const
{
    return m_byKind.contains(kind);
}
