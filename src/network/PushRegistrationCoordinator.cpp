/*
 * Registers this installation's push device token with the service and deletes the registration at
 * sign-out. startSync acts only when sign-in tokens are stored and a device token is set. It
 * cancels the request held in the shared CancelToken, bumps m_generation and starts
 * registerDevice, which installs its own token and posts the body. Only a request whose generation
 * is still current sets or clears m_lastError. unregisterCurrentInstallation retires any
 * registration the same way, then sends a DELETE under the caller's token.
 */
#include "network/PushRegistrationCoordinator.h"

#include "network/APIClient.h"
#include "network/APIConfig.h"
#include "network/CancelToken.h"
#include "network/RequestBodies.h"
#include "network/TokenStore.h"
#include "support/ErrorText.h"

#include <QLocale>
#include <QSettings>
#include <QUuid>

namespace {
const QString installationKey = QStringLiteral("local.qovi.orvane.installation-id");
const QString bundleId = QStringLiteral("local.qovi.orvane");

// The registration request in flight, so a newer registration or an unregister can abort it.
CancelToken &currentRegistration()
{
    static CancelToken token;
    return token;
}
} // namespace

PushRegistrationCoordinator &PushRegistrationCoordinator::shared()
{
    // Created once and never deleted, so it lives until the process exits.
    static auto *coordinator = new PushRegistrationCoordinator;
    return *coordinator;
}

QString PushRegistrationCoordinator::installationId()
{
    QSettings settings;
    const QString stored = settings.value(installationKey).toString();
    if (!stored.isEmpty())
        return stored;
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    settings.setValue(installationKey, created);
    settings.sync();
    return created;
}

QString PushRegistrationCoordinator::appVersion(const QString &shortVersion, const QString &build)
{
    // appVersion("2.1", "") gives "2.1"; appVersion("2.1", "57") gives "2.1 (57)".
    if (build.isEmpty())
        return shortVersion;
    return shortVersion + QStringLiteral(" (") + build + u')';
}

QString PushRegistrationCoordinator::appVersion()
{
    return appVersion(APIConfig::appVersion(), APIConfig::buildNumber());
}

void PushRegistrationCoordinator::syncIfPossible()
{
    // The returned task is not kept; the coroutine starts at once and finishes on its own.
    startSync();
}

QCoro::Task<void> PushRegistrationCoordinator::startSync()
{
    const bool signedIn = co_await TokenStore::hasStoredTokens();
    if (!signedIn || !m_deviceToken)
        co_return;
    // Cancel, then bump: an older request either aborts or, if it ends anyway, no longer matches
    // m_generation and leaves m_lastError alone.
    currentRegistration().cancel();
    const int generation = ++m_generation;
    registerDevice(*m_deviceToken, generation);
}

QCoro::Task<void> PushRegistrationCoordinator::registerDevice(QString deviceToken, int generation)
{
    OrvaneAPI::PushDeviceBody body;
    body.deviceToken = deviceToken;
    body.environment = QStringLiteral("production");
    body.bundleId = bundleId;
    body.installationId = installationId();
    body.appVersion = appVersion();
    body.locale = QLocale::system().name();

    Endpoint endpoint{QStringLiteral("push/devices"), QStringLiteral("POST")};
    try {
        endpoint.body = encodeRecord(body);
    } catch (const coding::EncodingError &) {
    }

    const CancelToken token = CancelToken::create();
    currentRegistration() = token;
    try {
        // A cancel from a newer sync or from an unregister ends this send in OperationCancelled,
        // which records nothing.
        auto request = token.start([&] { return APIClient::shared().send(endpoint); });
        co_await request;
        if (generation == m_generation)
            m_lastError.reset();
    } catch (const OperationCancelled &) {
    } catch (const std::exception &error) {
        if (generation == m_generation)
            m_lastError = orvaneMessage(error);
    }
}

QCoro::Task<void> PushRegistrationCoordinator::unregisterCurrentInstallation()
{
    // The caller's token, read before the first pause, goes with the request (a sign-out's own).
    const CancelToken token = CancelToken::current();
    // The generation is retired even when no DELETE follows, so a registration still in flight can
    // no longer touch m_lastError.
    currentRegistration().cancel();
    ++m_generation;
    const bool signedIn = co_await TokenStore::hasStoredTokens();
    if (!signedIn)
        co_return;
    // The id comes from the user's settings, so it goes in as one segment like any other id.
    Endpoint endpoint{QString(), QStringLiteral("DELETE")};
    try {
        endpoint.path = QStringLiteral("push/devices/") + Endpoint::segment(installationId());
        auto request = token.start([&] { return APIClient::shared().send(endpoint); });
        co_await request;
    } catch (const std::exception &) {
        // Signing out goes on whatever the service says, and whatever the settings hold.
    }
}
