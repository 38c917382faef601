#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace studyservice {

struct TokenPair
{
    std::string accessToken;
    std::string refreshToken;
    std::string sessionId;
    std::string userId;
    long long expiresIn = 0; // seconds
};

struct SignedInCaller
{
    std::string userId;
    std::string sessionId;
};

// Sign-in sessions and their tokens. A session holds one current pair; a refresh replaces both
// tokens, so an old refresh token (and the access token issued with it) stops working at once.
class TokenRegistry
{
public:
    explicit TokenRegistry(std::chrono::seconds accessLifetime);

    TokenPair issue(const std::string &userId, const std::string &deviceName, const std::string &clientType);
    std::optional<TokenPair> rotate(const std::string &refreshToken);
    std::optional<SignedInCaller> authenticate(const std::string &accessToken) const;
    void revokeSession(const std::string &sessionId);

    // From now on every access token issued so far is refused; refresh tokens keep working.
    void expireAccessTokens();
    void clear();

private:
    struct Session
    {
        std::string userId;
        std::string deviceName;
        std::string clientType;
        std::string accessToken; // empty once expired by hand
        std::string refreshToken;
        std::chrono::steady_clock::time_point accessExpiresAt;
    };

    TokenPair renew(const std::string &sessionId, Session &session);

    std::chrono::seconds m_accessLifetime;
    mutable std::mutex m_mutex;
    std::map<std::string, Session> m_sessions;           // by session id
    std::map<std::string, std::string> m_byAccessToken;  // token -> session id
    std::map<std::string, std::string> m_byRefreshToken; // token -> session id
};

} // namespace studyservice
