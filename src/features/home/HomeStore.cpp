#include "features/home/HomeStore.h"

#include "network/APIClient.h"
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

QCoro::Task<Dashboard> fetchDashboard()
{
    const Endpoint endpoint{QStringLiteral("dashboard")};
    return APIClient::shared().send<Dashboard>(endpoint);
}

} // namespace

HomeStore::HomeStore(ClockSource clock, QObject *parent) : QObject(parent), m_clock(std::move(clock))
{
    if (const std::optional<Dashboard> &last = kept().dashboard) {
        m_state = Loadable<Dashboard>::loaded(*last);
        m_digest.emplace(*last, m_clock());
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

QCoro::Task<std::optional<Dashboard>> HomeStore::load(QString kind)
{
    std::optional<Dashboard> previous;
    if (const Dashboard *shown = m_state.value())
        previous = *shown;
    const int revision = ++m_loadRevision;
    const quint64 generation = kept().generation;
    if (!previous)
        m_state = Loadable<Dashboard>::loading();
    m_refreshing = true;
    Q_EMIT changed();

    std::optional<Dashboard> answer;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        Dashboard dashboard = co_await m_requests.run(kind, &fetchDashboard);
        answer = std::move(dashboard);
    } catch (const OperationCancelled &) {
        cancelled = true;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }

    // A newer load owns the state and the refreshing flag.
    if (revision != m_loadRevision)
        co_return std::nullopt;
    m_refreshing = false;
    // Started for an account that has signed out since: like a cancellation, nothing applies.
    if (generation != kept().generation) {
        answer.reset();
        failure = nullptr;
        cancelled = true;
    }
    if (answer) {
        m_state = Loadable<Dashboard>::loaded(*answer);
        m_digest.emplace(*answer, m_clock());
        kept().dashboard = answer;
        Q_EMIT changed();
        std::optional<Dashboard> applied = std::move(answer);
        co_return applied;
    }
    if (previous) {
        m_state = Loadable<Dashboard>::loaded(std::move(*previous));
    } else if (cancelled) {
        m_state = Loadable<Dashboard>::idle();
    } else {
        m_state = Loadable<Dashboard>::failed(orvaneMessage(failure));
        m_digest.reset();
    }
    Q_EMIT changed();
    co_return std::nullopt;
}
