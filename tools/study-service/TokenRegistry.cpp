/*
 * Keeps sign-in sessions plus two indexes from access token and refresh token to session id, all
 * under one mutex. issue creates a session and renew gives it a fresh pair; rotate renews the
 * session that a refresh token names; authenticate maps a live access token back to its user and
 * session.
 */
#include "TokenRegistry.h"

#include "Wire.h"

namespace studyservice {

TokenRegistry::TokenRegistry(std::chrono::seconds accessLifetime)
    : m_accessLifetime(accessLifetime)
{}

TokenPair TokenRegistry::issue(const std::string &userId, const std::string &deviceName, const std::string &clientType)
{
    std::lock_guard lock(m_mutex);
    std::string sessionId;
    // Random session ids are redrawn until unused.
    do {
        sessionId = "ses_" + randomHex(8);
    } while (m_sessions.count(sessionId) != 0);
    Session &session = m_sessions[sessionId];
    session.userId = userId;
    session.deviceName = deviceName;
    session.clientType = clientType;
    return renew(sessionId, session);
}

std::optional<TokenPair> TokenRegistry::rotate(const std::string &refreshToken)
{
    std::lock_guard lock(m_mutex);
    auto found = m_byRefreshToken.find(refreshToken);
    if (found == m_byRefreshToken.end())
        return std::nullopt;
    const std::string sessionId = found->second;
    // at() relies on revokeSession and clear removing index entries together with their session.
    return renew(sessionId, m_sessions.at(sessionId));
}

std::optional<SignedInCaller> TokenRegistry::authenticate(const std::string &accessToken) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_byAccessToken.find(accessToken);
    if (found == m_byAccessToken.end())
        return std::nullopt;
    const Session &session = m_sessions.at(found->second);
    // Expired tokens stay indexed until the session is renewed or revoked; they are only refused
    // here.
    if (std::chrono::steady_clock::now() >= session.accessExpiresAt)
        return std::nullopt;
    return SignedInCaller{session.userId, found->second};
}

void TokenRegistry::revokeSession(const std::string &sessionId)
{
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(sessionId);
    if (it == m_sessions.end())
        return;
    m_byAccessToken.erase(it->second.accessToken);
    m_byRefreshToken.erase(it->second.refreshToken);
    m_sessions.erase(it);
}

void TokenRegistry::expireAccessTokens()
{
    std::lock_guard lock(m_mutex);
    m_byAccessToken.clear();
    // Emptying each session's token lets a later renew erase the empty key as a no-op.
    for (auto &[id, session] : m_sessions)
        session.accessToken.clear();
}

void TokenRegistry::clear()
{
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
    m_byAccessToken.clear();
    m_byRefreshToken.clear();
}

// Callers hold m_mutex. Old tokens leave both indexes before the new ones are added, so only the
// newest pair maps to the session.
TokenPair TokenRegistry::renew(const std::string &sessionId, Session &session)
{
    m_byAccessToken.erase(session.accessToken);
    m_byRefreshToken.erase(session.refreshToken);
    session.accessToken = "oat_" + randomHex(24);
    session.refreshToken = "ort_" + randomHex(24);
    session.accessExpiresAt = std::chrono::steady_clock::now() + m_accessLifetime;
    m_byAccessToken[session.accessToken] = sessionId;
    m_byRefreshToken[session.refreshToken] = sessionId;
    return TokenPair{session.accessToken, session.refreshToken, sessionId, session.userId, m_accessLifetime.count()};
}

} // namespace studyservice
