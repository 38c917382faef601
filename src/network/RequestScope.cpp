#include "network/RequestScope.h"

RequestScope::~RequestScope()
{
    *m_alive = false;
    cancelAll();
}

CancelToken RequestScope::begin(const QString &kind)
{
    CancelToken token = CancelToken::create();
    if (kind.isEmpty()) {
        std::erase_if(m_unkeyed, [](const CancelToken &t) { return t.isCancelled(); });
        m_unkeyed.push_back(token);
    } else {
        auto previous = std::exchange(m_byKind[kind], token);
        previous.cancel();
    }
    return token;
}

void RequestScope::finish(const QString &kind, const CancelToken &token)
{
    if (kind.isEmpty()) {
        std::erase(m_unkeyed, token);
        return;
    }
    const auto it = m_byKind.find(kind);
    if (it != m_byKind.end() && it->second == token)
        m_byKind.erase(it);
}

void RequestScope::cancel(const QString &kind)
{
    const auto it = m_byKind.find(kind);
    if (it == m_byKind.end())
        return;
    CancelToken token = it->second;
    m_byKind.erase(it);
    token.cancel();
}

void RequestScope::cancelAll()
{
    auto byKind = std::exchange(m_byKind, {});
    auto unkeyed = std::exchange(m_unkeyed, {});
    for (auto &[kind, token] : byKind)
        token.cancel();
    for (auto &token : unkeyed)
        token.cancel();
}

bool RequestScope::isRunning(const QString &kind) const
{
    return m_byKind.contains(kind);
}
