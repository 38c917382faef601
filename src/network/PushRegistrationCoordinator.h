#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Registers this installation for push messages with the service and removes it again at
// sign-out. The desktop client receives no push token, so registration stops before any
// request; the unregister request is still made at every sign-out while tokens are stored.
class PushRegistrationCoordinator : public QObject
{
    Q_OBJECT

public:
    static PushRegistrationCoordinator &shared();

    void syncIfPossible();
    QCoro::Task<void> unregisterCurrentInstallation();

    const std::optional<QString> &lastError() const { return m_lastError; }

    // Set by a platform that delivers a push token (none does here; tests do).
    void setDeviceToken(std::optional<QString> token) { m_deviceToken = std::move(token); }

    // The installation's identifier: a lower-case UUID kept in the user's settings under
    // "local.qovi.orvane.installation-id", created on first use.
    static QString installationId();
    // "<version>" or "<version> (<build>)".
    static QString appVersion(const QString &shortVersion, const QString &build);
    static QString appVersion();

private:
    PushRegistrationCoordinator() = default;
    QCoro::Task<void> startSync();
    QCoro::Task<void> registerDevice(QString deviceToken, int generation);

    std::optional<QString> m_deviceToken;
    std::optional<QString> m_lastError;
    int m_generation = 0; // a newer registration or an unregister retires the older one
};
