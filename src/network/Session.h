#pragma once

#include "model/AccountRecords.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Whether a student is signed in and who it is. One instance lives as long as the application;
// the root view shows the screen of the current phase, and the session's notices as toasts.
class Session : public QObject
{
    Q_OBJECT

public:
    struct Phase
    {
        enum class Kind { Unavailable, Launching, SignedOut, Onboarding, Ready };
        Kind kind = Kind::Launching;
        QString message; // the error card's text, for Unavailable

        static Phase unavailable(const QString &message) { return {Kind::Unavailable, message}; }
        static Phase launching() { return {Kind::Launching, {}}; }
        static Phase signedOut() { return {Kind::SignedOut, {}}; }
        static Phase onboarding() { return {Kind::Onboarding, {}}; }
        static Phase ready() { return {Kind::Ready, {}}; }

        friend bool operator==(const Phase &a, const Phase &b)
        {
            return a.kind == b.kind && (a.kind != Kind::Unavailable || a.message == b.message);
        }
    };

    static inline const QString keyringUnavailableText = QStringLiteral("钥匙串不可用，本次登录只在应用运行期间有效。");
    static inline const QString keyringNotClearedText =
        QStringLiteral("钥匙串暂时不可用，退出登录时未能清除保存的登录信息。下次启动时会再清除一次。");

    explicit Session(QObject *parent = nullptr);

    const Phase &phase() const { return m_phase; }
    const std::optional<OrvaneUser> &user() const { return m_user; }

    // The root view sets launching before it retries start-up.
    void setPhase(const Phase &phase);

    QCoro::Task<void> bootstrap();
    // Stores the tokens first, so no signed-in phase is ever shown without them.
    QCoro::Task<void> completeSignIn(AuthTokens tokens);
    QCoro::Task<void> finishOnboarding(QString program, QString yearLabel);
    QCoro::Task<void> refreshUser();
    // Returns at once; the phase changes when both sign-out requests have ended.
    void signOut();
    QCoro::Task<void> discardUnavailableSession();
    // A screen that saved the profile hands over the service's answer.
    void setUser(std::optional<OrvaneUser> user);

Q_SIGNALS:
    void phaseChanged();
    void userChanged();
    // A line the student should read (an expiry, a keyring that keeps nothing, a failed
    // onboarding step); the application shows it as a toast.
    void notice(const QString &text);

private:
    void sessionExpired();
    QCoro::Task<void> runSignOut();

    Phase m_phase;
    std::optional<OrvaneUser> m_user;
    // Sign-in, sign-out, discarding and expiry each start a new account epoch; start-up, onboarding
    // and user refreshes apply their outcome only within the epoch they began in, so a late
    // answer can never bring back a signed-in phase after the tokens were removed.
    int m_accountEpoch = 0;
};
