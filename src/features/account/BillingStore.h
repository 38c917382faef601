#pragma once

#include "model/AccountRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class Session;

// The plan card's store: the billing summary of the student signed in, for the settings window.
//
// Loads are keyed by the sign-in: one that ends after the student signed out or in again
// applies nothing, so a late answer never shows one student's plan to the next. Every load shows
// "loading" (a retry over a failure too); a failure replaces what was on show; a cancelled load
// leaves "loading" until the next one. Only the newest load applies. Signed out, or signed in
// with no stored token, the state is idle and nothing is asked. A summary on show stays until the
// sign-in changes or the window closes; the window's own load ends when it closes, a retry runs
// on (and finds its sign-in or its window gone, and applies nothing).
class BillingStore : public QObject
{
    Q_OBJECT

public:
    explicit BillingStore(Session &session, QObject *parent = nullptr);

    const Loadable<BillingSummary> &state() const { return m_summary.state(); }
    // Signed in or onboarding: the one test of the account card, the plan card and the load.
    bool signedIn() const;

    // The window shows: loads unless a summary is on show, and again whenever the sign-in changes
    // while it shows.
    void run();
    // The window closed: its load ends, and its summary goes with it, unpublished until run().
    void stop();
    // The failure's retry: loads whatever is on show.
    void retry();

Q_SIGNALS:
    // state or sign-in
    void changed();

private:
    QCoro::Task<void> load(bool force, QString kind);
    void signInChanged();
    void showIdle();

    Session &m_session;
    bool m_running = false;
    bool m_lastSignedIn = false;
    // Moves on with every change of signedIn(): the key of the summary's loads.
    int m_signIn = 0;
    Loader<BillingSummary> m_summary;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
