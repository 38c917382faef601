#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

struct AuthTokens;

// Where the two tokens are kept. The application uses the system keyring (Secret Service);
// when no keyring answers it keeps them in memory for the rest of the run, never on disk.
class TokenBackend
{
public:
    virtual ~TokenBackend() = default;
    virtual QCoro::Task<std::optional<QByteArray>> read(QString account) = 0;
    virtual QCoro::Task<void> write(QString account, QByteArray value) = 0;
    virtual QCoro::Task<void> remove(QString account) = 0;
    // False while the tokens live in memory only (no keyring reachable in this run).
    virtual bool isPersistent() const = 0;
};

// The keyring first; from its first "no keyring here" answer on, memory for this run.
std::shared_ptr<TokenBackend> makeSystemTokenBackend();
// Memory only: for a run without a keyring and for tests.
std::shared_ptr<TokenBackend> makeMemoryTokenBackend();

// The two tokens, under service "local.qovi.orvane.tokens", accounts "access_token" and
// "refresh_token". Reads go to the backend every time; nothing here keeps a copy.
namespace TokenStore {

inline const QString service = QStringLiteral("local.qovi.orvane.tokens");
inline const QString accessAccount = QStringLiteral("access_token");
inline const QString refreshAccount = QStringLiteral("refresh_token");

void setBackend(std::shared_ptr<TokenBackend> backend);
std::shared_ptr<TokenBackend> backend();

QCoro::Task<std::optional<QString>> accessToken();
QCoro::Task<std::optional<QString>> refreshToken();
QCoro::Task<bool> hasStoredTokens();
QCoro::Task<void> save(AuthTokens tokens);
QCoro::Task<void> clear();

// Replaces the stored item of `account`; without a value it only deletes.
QCoro::Task<void> write(QString account, std::optional<QString> value);

} // namespace TokenStore
