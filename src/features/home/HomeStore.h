#pragma once

#include "app/SleepClock.h"
#include "features/home/HomeDigest.h"
#include "model/DashboardRecord.h"
#include "network/Loader.h"
#include "network/RequestScope.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

// The home screen's store: the dashboard, the digest drawn from it and whether a load runs. The
// last dashboard any store applied stays in memory between visits, shared by every home screen,
// until the signed-out signal clears it; a store made while one is kept starts with it.
//
// Loads may overlap (the screen's loop, a Moodle sync starting, Ctrl+R, a retry); only the newest
// one's outcome is applied, and an older one returns none whenever it ends. A dashboard on show
// stays through a failed or cancelled reload. Loads are also tied to the account they started
// under: one that ends after a sign-out applies nothing and returns none, like a cancelled one,
// so the previous account's dashboard never comes back into the kept state or, through the
// caller, into the badges.
class HomeStore : public QObject
{
    Q_OBJECT

public:
    // `clock` gives the day the digest is drawn for; it must outlive the store.
    explicit HomeStore(SleepClock &clock = SleepClock::monotonic(), QObject *parent = nullptr);
    ~HomeStore() override;

    const Loadable<Dashboard> &state() const { return m_dashboard.state(); }
    const std::optional<HomeDigest> &digest() const { return m_digest; }
    // A load runs, the first one too.
    bool isRefreshing() const { return m_dashboard.isRunning(); }

    // One load of the dashboard: the dashboard when this load's answer was applied, none when it
    // was superseded, cancelled, failed or outlived the account. A load started with a `kind`
    // can be cancelled through it (the screen's own loop ends with the screen).
    QCoro::Task<std::optional<Dashboard>> load(QString kind = QString());
    void cancelLoads(const QString &kind);

    // The dashboard kept for the next home screen, none before the first applied load and after
    // sign-out.
    static std::optional<Dashboard> &lastDashboard();
    // Runs on the signed-out signal: forgets the kept dashboard and ends the account's loads'
    // right to apply anything. Stores that exist keep what they show.
    static void clearLastDashboard();
    // Advanced by every clearLastDashboard(); a load applies only under the one it started in.
    static quint64 signOutGeneration();

Q_SIGNALS:
    // state, digest or refreshing
    void changed();

private:
    Dashboard adopt(Dashboard dashboard);

    SleepClock &m_clock;
    std::optional<HomeDigest> m_digest;
    Loader<Dashboard> m_dashboard;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
