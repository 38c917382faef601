#include "network/TokenStore.h"

#include "model/AccountRecords.h"

#include <QSettings>
#include <QStringDecoder>
#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <coroutine>
#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace {

class MemoryTokenBackend final : public TokenBackend
{
public:
    QCoro::Task<std::optional<QByteArray>> read(QString account) override
    {
        const auto it = m_items.find(account);
        if (it == m_items.end())
            co_return std::nullopt;
        // A copy: QCoro moves from any lvalue handed to co_return, and this one is the stored token.
        std::optional<QByteArray> value = it->second;
        co_return value;
    }
    QCoro::Task<void> write(QString account, QByteArray value) override
    {
        m_items[account] = value;
        co_return;
    }
    QCoro::Task<void> remove(QString account) override
    {
        m_items.erase(account);
        co_return;
    }

    bool isPersistent() const override { return false; }

private:
    std::map<QString, QByteArray> m_items;
};

// Secret Service through QtKeychain. Its insecure fallback stays off: without a keyring the
// tokens live in memory only.
class SystemTokenBackend final : public TokenBackend
{
public:
    QCoro::Task<std::optional<QByteArray>> read(QString account) override
    {
        if (m_memoryOnly) {
            const std::optional<QByteArray> bytes = co_await m_memory.read(account);
            co_return bytes;
        }
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(TokenStore::service);
        job->setAutoDelete(false);
        job->setKey(account);
        co_await runJob(job.get());
        if (job->error() == QKeychain::NoError)
            co_return job->binaryData();
        if (isUnreachable(job->error())) {
            m_memoryOnly = true;
            const std::optional<QByteArray> bytes = co_await m_memory.read(account);
            co_return bytes;
        }
        // A locked keyring reads as holding nothing; the first write then tells.
        co_return std::nullopt;
    }

    QCoro::Task<void> write(QString account, QByteArray value) override
    {
        if (!m_memoryOnly) {
            auto job = std::make_unique<QKeychain::WritePasswordJob>(TokenStore::service);
            job->setAutoDelete(false);
            job->setKey(account);
            job->setBinaryData(value);
            co_await runJob(job.get());
            if (job->error() == QKeychain::NoError)
                co_return;
            // Unreachable, locked, or its unlock prompt dismissed: this run keeps the tokens in
            // memory rather than losing them, and asks the keyring no more.
            m_memoryOnly = true;
        }
        co_await m_memory.write(account, value);
    }

    QCoro::Task<void> remove(QString account) override
    {
        if (!m_memoryOnly) {
            auto job = std::make_unique<QKeychain::DeletePasswordJob>(TokenStore::service);
            job->setAutoDelete(false);
            job->setKey(account);
            co_await runJob(job.get());
            if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
                co_return;
            // The item stays in the keyring; this run goes on in memory, and the caller hears
            // that the keyring still holds what was to go.
            m_memoryOnly = true;
            co_await m_memory.remove(account);
            throw TokenDeleteRefused();
        }
        co_await m_memory.remove(account);
    }

    bool isPersistent() const override { return !m_memoryOnly; }
    bool fellBackToMemory() const override { return m_memoryOnly; }

private:
    static QCoro::Task<void> runJob(QKeychain::Job *job)
    {
        job->setInsecureFallback(false);
        job->start();
        auto finished = qCoro(job, &QKeychain::Job::finished);
        co_await finished;
    }

    static bool isUnreachable(QKeychain::Error error)
    {
        return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
               error == QKeychain::OtherError;
    }

    bool m_memoryOnly = false;
    MemoryTokenBackend m_memory;
};

// What the store knows in one run: the tokens as last read or changed, and where the writes to
// the backend stand.
struct StoreState
{
    std::shared_ptr<TokenBackend> backend;
    std::optional<QString> access;
    std::optional<QString> refresh;
    bool loaded = false;
    bool loading = false;
    quint64 generation = 0;
    quint64 changes = 0; // counts the changes made in memory
    quint64 written = 0; // the last change the backend has been given
    bool writing = false;
    bool noticeGiven = false;
    bool signedOutOnPurpose = false; // cleared by a sign-out the student asked for, no sign-in since
    bool deleteRefused = false;      // the last pass left an item in the backend it was to delete
    // Coroutines waiting for the running read or write pass to end; they look again then.
    std::vector<std::coroutine_handle<>> waiters;
};

// Generations count across runs, so a refresh begun under one backend never matches another.
quint64 nextGeneration()
{
    static quint64 last = 0;
    return ++last;
}

quint64 &signInCount()
{
    static quint64 count = 0;
    return count;
}

// Kept in the settings while the keyring may still hold tokens that are no longer the student's
// (a sign-out, or a replacement, whose delete it refused): the next run deletes them before it
// reads anything.
const QString signedOutKey = QStringLiteral("local.qovi.orvane.signed-out");

bool signedOutMarked()
{
    return QSettings().value(signedOutKey, false).toBool();
}

void setSignedOutMark(bool marked)
{
    QSettings settings;
    if (marked)
        settings.setValue(signedOutKey, true);
    else if (settings.contains(signedOutKey))
        settings.remove(signedOutKey);
}

struct PassEnded
{
    StoreState &state;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) { state.waiters.push_back(handle); }
    void await_resume() const {}
};

void wake(StoreState &state)
{
    // Queued: a waiter starts its own pass outside of the one that just ended.
    for (const auto handle : std::exchange(state.waiters, {}))
        QMetaObject::invokeMethod(
            &TokenStore::notifier(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

std::shared_ptr<StoreState> &currentState()
{
    static std::shared_ptr<StoreState> state;
    return state;
}

std::shared_ptr<StoreState> current()
{
    auto &state = currentState();
    if (!state) {
        state = std::make_shared<StoreState>();
        state->backend = makeSystemTokenBackend();
        state->generation = nextGeneration();
    }
    return state;
}

std::optional<QString> fromUtf8(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Reads the backend once per run. Concurrent first reads share the one read; a change made
// meanwhile wins over what the read brings.
QCoro::Task<void> ensureLoaded(std::shared_ptr<StoreState> state)
{
    while (!state->loaded) {
        if (state->loading) {
            PassEnded ended{*state};
            co_await ended;
            continue;
        }
        state->loading = true;
        const quint64 changesBefore = state->changes;
        const auto backend = state->backend;
        std::optional<QByteArray> access;
        std::optional<QByteArray> refresh;
        std::exception_ptr failure;
        try {
            bool readable = true;
            if (backend->isPersistent() && signedOutMarked()) {
                // Signed out last time without the keyring letting go of the tokens: they go
                // now, and are never read back.
                try {
                    co_await backend->remove(TokenStore::accessAccount);
                    co_await backend->remove(TokenStore::refreshAccount);
                    setSignedOutMark(false);
                } catch (...) {
                    readable = false;
                }
            }
            if (readable) {
                const std::optional<QByteArray> readAccess = co_await backend->read(TokenStore::accessAccount);
                const std::optional<QByteArray> readRefresh = co_await backend->read(TokenStore::refreshAccount);
                access = readAccess;
                refresh = readRefresh;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        state->loading = false;
        if (!failure && state->changes == changesBefore) {
            state->access = fromUtf8(access);
            state->refresh = fromUtf8(refresh);
            state->loaded = true;
        }
        wake(*state);
        if (failure)
            std::rethrow_exception(failure);
    }
}

void change(StoreState &state, const QString &account, const std::optional<QString> &value)
{
    (account == TokenStore::accessAccount ? state.access : state.refresh) = value;
    state.loaded = true; // memory is now newer than anything the backend could answer
    ++state.changes;
}

// False when the backend refused to delete the item it held (a new value is written all the same).
QCoro::Task<bool> writeItem(std::shared_ptr<TokenBackend> backend, QString account, std::optional<QString> value)
{
    bool removed = true;
    try {
        co_await backend->remove(account);
    } catch (...) {
        removed = false;
    }
    if (value) {
        const QByteArray bytes = value->toUtf8(); // named: see RequestScope.h
        co_await backend->write(account, bytes);
    }
    co_return removed;
}

// Brings the backend up to the newest change. One pass writes at a time, always from memory as
// it is when the pass begins, so passes can never land out of order.
QCoro::Task<void> persist(std::shared_ptr<StoreState> state)
{
    const quint64 wanted = state->changes;
    while (state->written < wanted) {
        if (state->writing) {
            PassEnded ended{*state};
            co_await ended;
            continue;
        }
        state->writing = true;
        const quint64 pass = state->changes;
        const std::optional<QString> access = state->access;
        const std::optional<QString> refresh = state->refresh;
        const auto backend = state->backend;
        std::exception_ptr failure;
        bool removed = true;
        try {
            const bool accessRemoved = co_await writeItem(backend, TokenStore::accessAccount, access);
            const bool refreshRemoved = co_await writeItem(backend, TokenStore::refreshAccount, refresh);
            removed = accessRemoved && refreshRemoved;
        } catch (...) {
            failure = std::current_exception();
        }
        state->deleteRefused = !removed;
        state->written = pass;
        state->writing = false;
        wake(*state);
        if (failure)
            std::rethrow_exception(failure);
        if ((access || refresh) && backend->fellBackToMemory() && !state->noticeGiven) {
            state->noticeGiven = true;
            Q_EMIT TokenStore::notifier().keyringUnavailable();
        }
    }
}

} // namespace

std::shared_ptr<TokenBackend> makeSystemTokenBackend()
{
    return std::make_shared<SystemTokenBackend>();
}

std::shared_ptr<TokenBackend> makeMemoryTokenBackend()
{
    return std::make_shared<MemoryTokenBackend>();
}

namespace TokenStore {

void setBackend(std::shared_ptr<TokenBackend> backend)
{
    ++signInCount();
    auto state = std::make_shared<StoreState>();
    state->backend = std::move(backend);
    state->generation = nextGeneration();
    currentState() = std::move(state);
}

std::shared_ptr<TokenBackend> backend()
{
    return current()->backend;
}

TokenStoreNotifier &notifier()
{
    static TokenStoreNotifier *instance = new TokenStoreNotifier; // lives as long as the process
    return *instance;
}

QCoro::Task<std::optional<QString>> accessToken()
{
    const auto state = current();
    co_await ensureLoaded(state);
    std::optional<QString> value = state->access; // a copy: see RequestScope.h
    co_return value;
}

QCoro::Task<std::optional<QString>> refreshToken()
{
    const auto state = current();
    co_await ensureLoaded(state);
    std::optional<QString> value = state->refresh;
    co_return value;
}

QCoro::Task<bool> hasStoredTokens()
{
    const auto state = current();
    co_await ensureLoaded(state);
    const bool stored = state->access || state->refresh;
    co_return stored;
}

quint64 generation()
{
    return current()->generation;
}

quint64 signIns()
{
    return signInCount();
}

bool signedOutOnPurpose()
{
    return current()->signedOutOnPurpose;
}

QCoro::Task<void> save(AuthTokens tokens)
{
    const auto state = current();
    ++signInCount();
    state->generation = nextGeneration();
    state->signedOutOnPurpose = false;
    change(*state, accessAccount, tokens.accessToken);
    change(*state, refreshAccount, tokens.refreshToken);
    co_await persist(state);
    // New tokens replaced whatever a refused sign-out left in the keyring; a refused delete now
    // leaves older tokens there, which the next run must not read either.
    if (state->deleteRefused)
        setSignedOutMark(true);
    else if (state->backend->isPersistent() && signedOutMarked())
        setSignedOutMark(false);
}

QCoro::Task<bool> saveRefreshed(AuthTokens tokens, quint64 generation)
{
    const auto state = current();
    if (state->generation != generation)
        co_return false;
    change(*state, accessAccount, tokens.accessToken);
    change(*state, refreshAccount, tokens.refreshToken);
    co_await persist(state);
    co_return true;
}

QCoro::Task<void> clear()
{
    const auto state = current();
    state->generation = nextGeneration();
    change(*state, accessAccount, std::nullopt);
    change(*state, refreshAccount, std::nullopt);
    co_await persist(state);
    if (state->deleteRefused)
        setSignedOutMark(true);
}

QCoro::Task<bool> signOut()
{
    const auto state = current();
    state->signedOutOnPurpose = true;
    bool removed = true;
    try {
        co_await clear();
        removed = !state->deleteRefused;
    } catch (...) {
        removed = false;
        setSignedOutMark(true);
    }
    if (!removed)
        Q_EMIT notifier().signOutNotCleared();
    co_return removed;
}

QCoro::Task<bool> clearIfCurrent(quint64 generation)
{
    const auto state = current();
    if (state->generation != generation)
        co_return false;
    co_await clear();
    co_return true;
}

QCoro::Task<void> write(QString account, std::optional<QString> value)
{
    const auto state = current();
    change(*state, account, value);
    co_await persist(state);
}

} // namespace TokenStore
