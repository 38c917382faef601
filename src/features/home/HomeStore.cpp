#include "features/home/HomeStore.h"

#include "network/OrvaneAPI/Dashboard.h"
#include "support/AppBus.h"
#include "support/ErrorText.h"

#include <QObject>

namespace {

// The dashboard kept between home screens, and the sign-out generation its loads belong to.
// Both belong to the signed-in account: the signed-out signal clears them through
// HomeStore::clearLastDashboard(), so the shell names no area.
struct KeptDashboard
{
    KeptDashboard()
    {
        clearing = QObject::connect(&AppBus::instance(), &AppBus::signedOut, [] { HomeStore::clearLastDashboard(); });
    }
    ~KeptDashboard() { QObject::disconnect(clearing); }
    KeptDashboard(const KeptDashboard &) = delete;
    KeptDashboard &operator=(const KeptDashboard &) = delete;

    std::optional<Dashboard> dashboard;
    quint64 generation = 0;
    QMetaObject::Connection clearing;
};

KeptDashboard &kept()
{
    static KeptDashboard state;
    return state;
}

// The dashboard of the account signed in under `generation`: once that account has signed out,
// the call ends as a cancellation, whatever it brought.
QCoro::Task<Dashboard> fetchForAccount(quint64 generation)
{
    std::optional<Dashboard> dashboard;
    std::exception_ptr failure;
    try {
        Dashboard answer = co_await OrvaneAPI::dashboard();
        dashboard = std::move(answer);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (generation != kept().generation)
        throw OperationCancelled();
    if (failure)
        std::rethrow_exception(failure);
    Dashboard applied = std::move(*dashboard);
    co_return applied;
}

} // namespace

HomeStore::HomeStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_dashboard([this] { Q_EMIT changed(); }, {}, [this](Dashboard dashboard) { return adopt(std::move(dashboard)); })
{
    if (const std::optional<Dashboard> &last = kept().dashboard) {
        m_digest.emplace(*last, HomeClock::at(m_clock.now()));
        m_dashboard.show(*last);
    }
}

HomeStore::~HomeStore() = default;

std::optional<Dashboard> &HomeStore::lastDashboard()
{
    return kept().dashboard;
}

void HomeStore::clearLastDashboard()
{
    kept().dashboard.reset();
    ++kept().generation;
}

quint64 HomeStore::signOutGeneration()
{
    return kept().generation;
}

void HomeStore::cancelLoads(const QString &kind)
{
    m_requests.cancel(kind);
}

Dashboard HomeStore::adopt(Dashboard dashboard)
{
    m_digest.emplace(dashboard, HomeClock::at(m_clock.now()));
    kept().dashboard = dashboard;
    return dashboard;
}

QCoro::Task<std::optional<Dashboard>> HomeStore::load(QString kind)
{
    const quint64 generation = kept().generation;
    QCoro::Task<Dashboard> call = m_requests.run(kind, &fetchForAccount, generation);
    const LoadOutcome outcome = co_await m_dashboard.load(std::move(call));
    std::optional<Dashboard> applied;
    if (outcome.loaded())
        applied = *m_dashboard.state().value();
    co_return applied;
}
