/*
 * Publishes the billing summary of the current sign-in through a Loader whose key is a sign-in
 * counter, so an answer from an earlier sign-in is dropped. run and stop bracket the settings
 * window's life. signInChanged, wired to the session's phase signal, bumps the counter, clears the
 * state and reloads while the window runs. load checks the sign-in and the stored tokens, then
 * runs the summary request under a kind that stop can cancel, unless a summary is already loaded
 * and the load is not forced.
 */
#include "features/account/BillingStore.h"

#include "features/account/AccountAPI.h"
#include "network/Session.h"
#include "network/TokenStore.h"

namespace {

// Two kinds so that stop cancels only the window's load; a retry runs under the other kind and is
// left running.
const QString windowLoadKind = QStringLiteral("billing");
const QString retryLoadKind = QStringLiteral("billing retry");

} // namespace

BillingStore::BillingStore(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_summary([this] { Q_EMIT changed(); }, {.whileLoading = LoaderPolicy::WhileLoading::ShowLoading,
                                               .onFailure = LoaderPolicy::OnFailure::ShowFailure,
                                               .onCancel = LoaderPolicy::OnCancel::KeepState})
{
    // The key changes with every change of m_signIn, which is what makes a load begun under an
    // older sign-in apply nothing.
    m_summary.keyedBy([this] { return QString::number(m_signIn); });
    // Seeded here so the first phase signal is compared against the real starting value, not the
    // false default.
    m_lastSignedIn = signedIn();
    connect(&m_session, &Session::phaseChanged, this, &BillingStore::signInChanged);
}

bool BillingStore::signedIn() const
{
    const Session::Phase &phase = m_session.phase();
    return phase == Session::Phase::ready() || phase == Session::Phase::onboarding();
}

void BillingStore::run()
{
    m_running = true;
    load(false, windowLoadKind);
}

void BillingStore::stop()
{
    // Published by the next run(): the window that closed may be going as well.
    m_running = false;
    m_summary.forget();
    m_requests.cancel(windowLoadKind);
}

void BillingStore::retry()
{
    load(true, retryLoadKind);
}

void BillingStore::signInChanged()
{
    const bool now = signedIn();
    // A phase change that keeps signedIn() the same, such as ready to onboarding, leaves the key
    // and the summary alone.
    if (now == m_lastSignedIn)
        return;
    m_lastSignedIn = now;
    ++m_signIn;
    showIdle();
    if (m_running)
        load(false, windowLoadKind);
}

void BillingStore::showIdle()
{
    m_summary.forget();
    Q_EMIT changed();
}

QCoro::Task<void> BillingStore::load(bool force, QString kind)
{
    if (!signedIn()) {
        showIdle();
        co_return;
    }
    // Taken before the await and compared after it: if the sign-in moved meanwhile, the newer call
    // to load owns the state.
    const int signIn = m_signIn;
    // Only whether a token is kept: a sign-in whose tokens are gone asks nothing.
    const bool hasTokens = co_await m_requests.run(QString(), &TokenStore::hasStoredTokens);
    if (signIn != m_signIn)
        co_return;
    if (!hasTokens) {
        showIdle();
        co_return;
    }
    // run() passes false and returns here when a summary is on show; retry() passes true and
    // always asks again.
    if (!force && m_summary.state().isLoaded())
        co_return;
    QCoro::Task<BillingSummary> call = m_requests.run(kind, &AccountAPI::billingSummary);
    co_await m_summary.load(std::move(call));
}
