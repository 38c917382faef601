#include "network/Session.h"

#include "network/APIClient.h"
#include "network/APIError.h"
#include "network/OrvaneAPI/Profile.h"
#include "network/PushRegistrationCoordinator.h"
#include "network/RequestBodies.h"
#include "network/TokenStore.h"
#include "support/AppBus.h"
#include "support/ErrorText.h"

#include <QPointer>

namespace {

Endpoint currentUser()
{
    return Endpoint{QStringLiteral("me")};
}

Session::Phase phaseFor(const std::optional<OrvaneUser> &user)
{
    return user && user->onboardingCompleted.value_or(false) ? Session::Phase::ready() : Session::Phase::onboarding();
}

} // namespace

Session::Session(QObject *parent)
    : QObject(parent)
{
    // Queued: the client posts while it unwinds a failed request; the session reacts afterwards.
    connect(&AppBus::instance(), &AppBus::sessionExpired, this, &Session::sessionExpired, Qt::QueuedConnection);
    // The token store says this once per run, when a sign-in can live only as long as the app.
    connect(&TokenStore::notifier(), &TokenStoreNotifier::keyringUnavailable, this,
            [this] { Q_EMIT notice(keyringUnavailableText); });
    connect(&TokenStore::notifier(), &TokenStoreNotifier::signOutNotCleared, this,
            [this] { Q_EMIT notice(keyringNotClearedText); });
}

void Session::setPhase(const Phase &phase)
{
    if (m_phase == phase)
        return;
    const bool signsOut = phase.kind == Phase::Kind::SignedOut;
    m_phase = phase;
    // Kept state is cleared before any screen of the new phase is built from it.
    if (signsOut)
        Q_EMIT AppBus::instance().signedOut();
    Q_EMIT phaseChanged();
}

void Session::setUser(std::optional<OrvaneUser> user)
{
    m_user = std::move(user);
    Q_EMIT userChanged();
}

void Session::sessionExpired()
{
    // A sign-out the student asked for ends in "signed out", whatever its last calls met.
    if (APIClient::shared().accountCallsClosed())
        return;
    ++m_accountEpoch;
    setUser(std::nullopt);
    setPhase(Phase::signedOut());
    Q_EMIT notice(QStringLiteral("登录状态已过期，请重新登录。"));
}

QCoro::Task<void> Session::bootstrap()
{
    QPointer<Session> self(this);
    const int epoch = m_accountEpoch;
    const bool hasTokens = co_await TokenStore::hasStoredTokens();
    if (!self || epoch != m_accountEpoch)
        co_return;
    if (!hasTokens) {
        setPhase(Phase::signedOut());
        co_return;
    }

    std::optional<OrvaneUser> received;
    std::exception_ptr failure;
    try {
        const Endpoint endpoint = currentUser();
        received = co_await APIClient::shared().send<OrvaneUser>(endpoint);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || epoch != m_accountEpoch)
        co_return;

    if (received) {
        setUser(received);
        setPhase(phaseFor(received));
        PushRegistrationCoordinator::shared().syncIfPossible();
        co_return;
    }
    bool unauthorized = false;
    try {
        std::rethrow_exception(failure);
    } catch (const APIError &error) {
        unauthorized = error.kind() == APIError::Kind::Unauthorized;
    } catch (...) {
    }
    if (unauthorized) {
        co_await TokenStore::clear();
        if (self && epoch == m_accountEpoch)
            setPhase(Phase::signedOut());
        co_return;
    }
    setPhase(Phase::unavailable(orvaneMessage(failure)));
}

QCoro::Task<void> Session::completeSignIn(AuthTokens tokens)
{
    QPointer<Session> self(this);
    const int epoch = ++m_accountEpoch;
    co_await TokenStore::save(tokens);
    if (!self || epoch != m_accountEpoch)
        co_return;
    setUser(tokens.user);
    setPhase(phaseFor(tokens.user));
    PushRegistrationCoordinator::shared().syncIfPossible();
}

QCoro::Task<void> Session::finishOnboarding(QString program, QString yearLabel)
{
    QPointer<Session> self(this);
    const int epoch = m_accountEpoch;
    OrvaneAPI::ProfilePatch patch;
    patch.program = program;
    patch.yearLabel = yearLabel;
    patch.onboardingCompleted = true;
    try {
        const OrvaneUser user = co_await OrvaneAPI::updateProfile(patch);
        if (!self || epoch != m_accountEpoch)
            co_return;
        setUser(user);
        setPhase(Phase::ready());
    } catch (const APIError &error) {
        if (self && epoch == m_accountEpoch)
            Q_EMIT notice(error.errorDescription());
    } catch (const std::exception &) {
        if (self && epoch == m_accountEpoch)
            Q_EMIT notice(QStringLiteral("专业信息没保存成功"));
    }
}

QCoro::Task<void> Session::refreshUser()
{
    QPointer<Session> self(this);
    const int epoch = m_accountEpoch;
    try {
        const Endpoint endpoint = currentUser();
        const OrvaneUser user = co_await APIClient::shared().send<OrvaneUser>(endpoint);
        if (self && epoch == m_accountEpoch)
            setUser(user);
    } catch (const std::exception &) {
        // A background refresh; an expiry, if that is what failed, signs out through its own signal.
    }
}

void Session::signOut()
{
    runSignOut();
}

QCoro::Task<void> Session::runSignOut()
{
    QPointer<Session> self(this);
    const int epoch = ++m_accountEpoch;
    // Still signed in: what the student typed a moment ago goes out with the account's tokens.
    co_await AppBus::instance().drainBeforeSignOut();
    Q_EMIT AppBus::instance().signingOut();
    // From here on the account's calls end, and only the sign-out's own reach the service: a
    // poll or a pass still running would otherwise call after the logout, without a token.
    const CancelToken own = APIClient::shared().closeAccountCalls();
    auto unregister = own.start([] { return PushRegistrationCoordinator::shared().unregisterCurrentInstallation(); });
    co_await unregister;
    try {
        const Endpoint logout{QStringLiteral("auth/logout"), QStringLiteral("POST")};
        auto loggingOut = own.start([&logout] { return APIClient::shared().send(logout); });
        co_await loggingOut;
    } catch (const std::exception &) {
        // The tokens go whatever the service answers.
    }
    co_await TokenStore::signOut();
    if (!self || epoch != m_accountEpoch)
        co_return;
    setUser(std::nullopt);
    setPhase(Phase::signedOut());
}

QCoro::Task<void> Session::discardUnavailableSession()
{
    QPointer<Session> self(this);
    const int epoch = ++m_accountEpoch;
    co_await TokenStore::clear();
    if (!self || epoch != m_accountEpoch)
        co_return;
    setUser(std::nullopt);
    setPhase(Phase::signedOut());
}
