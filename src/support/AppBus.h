#pragma once

#include <QObject>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>

// The application's in-process notifications ("orvane.*"), as signals of one object that
// lives as long as the process. Observers connect with a context object so that a screen
// that goes away stops listening.
class AppBus : public QObject
{
    Q_OBJECT

public:
    static AppBus &instance();

    // What a sign-out waits for before it says anything to the service: work that must still
    // reach the service with the account's tokens (a notebook's unsaved edits). The app installs
    // it; without one there is nothing to wait for.
    using SignOutDrain = std::function<QCoro::Task<void>()>;
    void setSignOutDrain(SignOutDrain drain) { m_signOutDrain = std::move(drain); }
    QCoro::Task<void> drainBeforeSignOut();

Q_SIGNALS:
    // "orvane.sessionExpired": a token refresh failed and both tokens are gone.
    void sessionExpired();
    // "orvane.moodle.sync.started"
    void moodleSyncStarted();
    // "orvane.messages.composeTo": the community hands a person to the messages screen, which
    // starts or opens a conversation with them. The map holds "userId" and "name" as texts; the
    // receiver reads "userId" only and ignores a missing, non-text or empty one.
    void composeMessageTo(const QVariantMap &userInfo);
    // A sign-out has started: the service is told next, and the tokens then go. What still calls
    // the service for the account stops here; kept state clears on signedOut.
    void signingOut();
    // The student is signed out (sign-out, expiry or a discarded session): everything kept for
    // the last account (the shell's place and badges, an area's last answers and drafts) goes.
    void signedOut();

private:
    AppBus() = default;

    SignOutDrain m_signOutDrain;
};
