#pragma once

#include "Router.h"
#include "ServiceOptions.h"
#include "StudyState.h"
#include "TokenRegistry.h"

namespace studyservice {

// E-mail code sign-in, token refresh and sign-out.
class AuthRoutes
{
public:
    AuthRoutes(StudyState &state, TokenRegistry &tokens, const ServiceOptions &options);

    void registerRoutes(Router &router);

    // The AuthTokens answer: the pair, its lifetime, the session and the signed-in user.
    static Json tokensJson(const TokenPair &pair, const Json &user);

private:
    Reply sendCode(RouteCall &call);
    Reply verifyCode(RouteCall &call);
    Reply refresh(RouteCall &call);
    Reply logout(RouteCall &call);

    bool isSchoolAddress(const std::string &email) const;
    static std::string maskedEmail(const std::string &email);

    StudyState &m_state;
    TokenRegistry &m_tokens;
    const ServiceOptions &m_options;
};

} // namespace studyservice
