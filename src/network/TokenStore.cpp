#include "network/TokenStore.h"

#include "model/AccountRecords.h"

#include <QStringDecoder>
#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <map>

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
        co_return std::nullopt;
    }

    QCoro::Task<void> write(QString account, QByteArray value) override
    {
        if (m_memoryOnly) {
            co_await m_memory.write(account, value);
            co_return;
        }
        auto job = std::make_unique<QKeychain::WritePasswordJob>(TokenStore::service);
        job->setAutoDelete(false);
        job->setKey(account);
        job->setBinaryData(value);
        co_await runJob(job.get());
        if (isUnreachable(job->error())) {
            m_memoryOnly = true;
            co_await m_memory.write(account, value);
        }
    }

    QCoro::Task<void> remove(QString account) override
    {
        if (m_memoryOnly) {
            co_await m_memory.remove(account);
            co_return;
        }
        auto job = std::make_unique<QKeychain::DeletePasswordJob>(TokenStore::service);
        job->setAutoDelete(false);
        job->setKey(account);
        co_await runJob(job.get());
        if (isUnreachable(job->error())) {
            m_memoryOnly = true;
            co_await m_memory.remove(account);
        }
    }

    bool isPersistent() const override { return !m_memoryOnly; }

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
        return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
            || error == QKeychain::OtherError;
    }

    bool m_memoryOnly = false;
    MemoryTokenBackend m_memory;
};

std::shared_ptr<TokenBackend> &currentBackend()
{
    static std::shared_ptr<TokenBackend> backend;
    return backend;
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
    currentBackend() = std::move(backend);
}

std::shared_ptr<TokenBackend> backend()
{
    auto &b = currentBackend();
    if (!b)
        b = makeSystemTokenBackend();
    return b;
}

QCoro::Task<std::optional<QString>> accessToken()
{
    const auto store = backend();
    const std::optional<QByteArray> bytes = co_await store->read(accessAccount);
    co_return fromUtf8(bytes);
}

QCoro::Task<std::optional<QString>> refreshToken()
{
    const auto store = backend();
    const std::optional<QByteArray> bytes = co_await store->read(refreshAccount);
    co_return fromUtf8(bytes);
}

QCoro::Task<bool> hasStoredTokens()
{
    // Every co_await stands alone as a statement: g++ 12 mishandles the temporaries of a
    // co_await inside a condition or an argument (leaked or destroyed twice).
    const std::optional<QString> access = co_await accessToken();
    if (access)
        co_return true;
    const std::optional<QString> refresh = co_await refreshToken();
    co_return refresh.has_value();
}

QCoro::Task<void> write(QString account, std::optional<QString> value)
{
    const auto store = backend();
    co_await store->remove(account);
    if (value) {
        const QByteArray bytes = value->toUtf8(); // named: see hasStoredTokens()
        co_await store->write(account, bytes);
    }
}

QCoro::Task<void> save(AuthTokens tokens)
{
    co_await write(accessAccount, tokens.accessToken);
    co_await write(refreshAccount, tokens.refreshToken);
}

QCoro::Task<void> clear()
{
    const auto store = backend();
    co_await store->remove(accessAccount);
    co_await store->remove(refreshAccount);
}

} // namespace TokenStore
