/*
 * Serves e-mail code sign-in. sendCode accepts only addresses in the configured student or staff
 * domain, stores one pending code per normalized address and throttles resends. verifyCode uses up
 * that code, finds or creates the user and has the TokenRegistry issue a token pair. refresh
 * rotates a refresh token and drops the session if its user no longer exists, and logout revokes
 * the caller's session. Pending codes and users are only touched under the StudyState mutex, and
 * verifyCode issues tokens only after releasing it.
 */
#include "AuthRoutes.h"

namespace studyservice {

namespace {

// Error codes that the routes below throw as ServiceError bodies; sendCode and verifyCode share
// the first, and refresh uses the last for both of its failures.
constexpr const char *kSchoolEmailRequired = "school_email_required";
constexpr const char *kInvalidOrExpiredCode = "invalid_or_expired_code";
constexpr const char *kSessionExpired = "session_expired";

// The routes a client reaches before it has a bearer token set a cookie, as the balancer in front
// of a real service does: a client that kept it would send it back, and the log would show it.
Reply withAffinityCookie(Reply reply)
{
    reply.headers.emplace_back("Set-Cookie", "study_affinity=a1; Path=/; HttpOnly");
    return reply;
}

} // namespace

AuthRoutes::AuthRoutes(StudyState &state, TokenRegistry &tokens, const ServiceOptions &options)
    : m_state(state)
    , m_tokens(tokens)
    , m_options(options)
{}

void AuthRoutes::registerRoutes(Router &router)
{
    router.add("POST", "auth/email/send-code", Access::Open, [this](RouteCall &call) { return sendCode(call); });
    router.add("POST", "auth/email/verify-code", Access::Open, [this](RouteCall &call) { return verifyCode(call); });
    router.add("POST", "auth/refresh", Access::Open, [this](RouteCall &call) { return refresh(call); });
    router.add("POST", "auth/logout", Access::SignedIn, [this](RouteCall &call) { return logout(call); });
}

Json AuthRoutes::tokensJson(const TokenPair &pair, const Json &user)
{
    return Json{
        {"access_token", pair.accessToken}, {"refresh_token", pair.refreshToken}, {"token_type", "bearer"},
        {"expires_in", pair.expiresIn},     {"session_id", pair.sessionId},       {"user", user},
    };
}

// Needs exactly one '@' that is not the first character. The part after it must equal one of the
// two configured domains exactly, so "a@b@x", "@x" and a subdomain of a configured domain are all
// rejected. Callers lowercase the address first.
bool AuthRoutes::isSchoolAddress(const std::string &email) const
{
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    const std::string domain = email.substr(at + 1);
    return domain == m_options.studentDomain || domain == m_options.staffDomain;
}

// Counts the local part in UTF-8 characters, so a multibyte character is never split. It keeps two
// characters when the local part has more than two, otherwise one, and stars the rest. For
// example, "alice@x" becomes "al***@x", "ab@x" becomes "a*@x", and "a@x" gets an added star,
// "a*@x", so a one-character local part is never shown whole. Only called after isSchoolAddress,
// so '@' exists.
std::string AuthRoutes::maskedEmail(const std::string &email)
{
    const auto at = email.find('@');
    const auto local = utf8Characters(email.substr(0, at));
    const std::size_t shown = local.size() > 2 ? 2 : 1;
    std::string masked;
    for (std::size_t i = 0; i < local.size(); ++i)
        masked += i < shown ? local[i] : "*";
    if (local.size() <= shown)
        masked += "*";
    return masked + email.substr(at);
}

Reply AuthRoutes::sendCode(RouteCall &call)
{
    const Json body = call.jsonBody();
    // Trimming, then lowercasing, makes " Alice@X " and "alice@x" share one pending code.
    // verifyCode normalizes the same way so it finds that code.
    const std::string email = asciiLower(trimmed(requiredText(body, "email")));
    if (!isSchoolAddress(email))
        throw ServiceError(422, kSchoolEmailRequired);

    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_state.mutex);
        auto pending = m_state.pendingCodes.find(email);
        // A resendAfter of zero or less turns throttling off. Otherwise the wait left is rounded
        // up to whole seconds. For example, with 60 s configured and 15.2 s waited, 44.8 s remain,
        // so the reply says 45 in both the body and Retry-After.
        if (pending != m_state.pendingCodes.end() && m_options.resendAfter.count() > 0) {
            const auto waited = now - pending->second.sentAt;
            if (waited < m_options.resendAfter) {
                const auto left = std::chrono::ceil<std::chrono::seconds>(m_options.resendAfter - waited).count();
                Reply reply =
                    Reply::error(429, Json{{"code", "verification_code_rate_limited"}, {"retry_after_seconds", left}});
                reply.headers.emplace_back("Retry-After", std::to_string(left));
                return reply;
            }
        }
        // Replaces any earlier code for the address, which restarts both the resend clock and the
        // expiry. The stored code is always the configured devCode.
        m_state.pendingCodes[email] = PendingCode{m_options.devCode, now, now + m_options.codeLifetime};
    }
    // The demo has no mail server, so the code travels back in the answer.
    return withAffinityCookie(Reply::json(Json{
        {"accepted", true},
        {"masked_email", maskedEmail(email)},
        {"expires_in_seconds", m_options.codeLifetime.count()},
        {"resend_after_seconds", m_options.resendAfter.count()},
        {"dev_code", m_options.devCode},
    }));
}

Reply AuthRoutes::verifyCode(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string email = asciiLower(trimmed(requiredText(body, "email")));
    const std::string code = requiredText(body, "code");
    const std::string deviceName = optionalText(body, "device_name").value_or("");
    const std::string clientType = optionalText(body, "client_type").value_or("");
    if (!isSchoolAddress(email))
        throw ServiceError(422, kSchoolEmailRequired);

    std::string userId;
    Json user;
    {
        std::lock_guard lock(m_state.mutex);
        auto pending = m_state.pendingCodes.find(email);
        // An unknown address, an expired code and a wrong code all get the same 400. Expiry is
        // compared on the steady clock the code was stored with, and reaching expiresAt exactly
        // already counts as expired.
        if (pending == m_state.pendingCodes.end() || std::chrono::steady_clock::now() >= pending->second.expiresAt ||
            pending->second.code != code)
            throw ServiceError(400, kInvalidOrExpiredCode);
        // Only a matching code is erased, so wrong guesses can be retried until expiry, while a
        // correct code works once and a repeat verify fails.
        m_state.pendingCodes.erase(pending);
        User &found = m_state.findOrCreateUser(email);
        userId = found.id;
        user = found.toJson();
    }
    // Issued outside the lock; only the user id and JSON copied out inside it are used.
    return withAffinityCookie(Reply::json(tokensJson(m_tokens.issue(userId, deviceName, clientType), user)));
}

Reply AuthRoutes::refresh(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string refreshToken = requiredText(body, "refresh_token");
    // Whatever rotate refuses leaves no pair and answers 401 before the state is locked.
    auto pair = m_tokens.rotate(refreshToken);
    if (!pair)
        throw ServiceError(401, kSessionExpired);
    Json user;
    {
        std::lock_guard lock(m_state.mutex);
        const User *found = m_state.userById(pair->userId);
        // The rotated pair was already issued, so its session is revoked before refusing.
        // Otherwise the new tokens would outlive their user.
        if (!found) {
            m_tokens.revokeSession(pair->sessionId);
            throw ServiceError(401, kSessionExpired);
        }
        user = found->toJson();
    }
    return withAffinityCookie(Reply::json(tokensJson(*pair, user)));
}

Reply AuthRoutes::logout(RouteCall &call)
{
    // The route is SignedIn, so the call carries the session being ended. Only that session is
    // revoked, not the user's other sessions.
    m_tokens.revokeSession(call.sessionId);
    return Reply::noContent();
}

} // namespace studyservice
