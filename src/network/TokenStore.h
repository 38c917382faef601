#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

struct AuthTokens;

// Where the two tokens are kept. The application uses the system keyring (Secret Service);
// when no keyring answers, or the keyring refuses a write (locked, unlock prompt dismissed), it
// keeps them in memory for the rest of the run, never on disk.
class TokenBackend
{
public:
    virtual ~TokenBackend() = default;
    virtual QCoro::Task<std::optional<QByteArray>> read(QString account) = 0;
    virtual QCoro::Task<void> write(QString account, QByteArray value) = 0;
    // Throws when the backend refuses the delete and the item stays where it was.
    virtual QCoro::Task<void> remove(QString account) = 0;
    // False while the tokens live in memory only (no keyring reachable in this run).
    virtual bool isPersistent() const = 0;
    // True when the tokens were meant for the keyring and live in memory instead: the student
    // is told, since the next start will be signed out.
    virtual bool fellBackToMemory() const { return false; }
};

// What the system keyring throws when it refuses to delete an item.
struct TokenDeleteRefused : std::exception
{
    const char *what() const noexcept override { return "the keyring refused to delete a token"; }
};

// The keyring first; from its first "no keyring here" answer or refused write on, memory for this run.
std::shared_ptr<TokenBackend> makeSystemTokenBackend();
// Memory only: for tests.
std::shared_ptr<TokenBackend> makeMemoryTokenBackend();

// Tells the session what the student has to know about where the tokens are kept.
class TokenStoreNotifier : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Once per run: tokens were stored, but only in memory.
    void keyringUnavailable();
    // A sign-out could not delete the tokens from the keyring; the next start deletes them
    // before it reads anything.
    void signOutNotCleared();
};

// The two tokens, under service "local.qovi.orvane.tokens", accounts "access_token" and
// "refresh_token". The backend is read once per run (the first read of a token waits for it);
// from then on the tokens are served from memory, and every change is written through to the
// backend, which stays the store of record. Changes reach the backend one after another, so the
// backend always ends up holding the newest tokens.
//
// Every sign-in (save) and every sign-out (clear) starts a new generation. Tokens obtained by a
// refresh are stored only within the generation the refresh began in: a refresh that answers
// after the sign-out never brings the tokens back.
namespace TokenStore {

inline const QString service = QStringLiteral("local.qovi.orvane.tokens");
inline const QString accessAccount = QStringLiteral("access_token");
inline const QString refreshAccount = QStringLiteral("refresh_token");

// Starts a new run over `backend`: nothing read yet, generation and notice reset.
void setBackend(std::shared_ptr<TokenBackend> backend);
std::shared_ptr<TokenBackend> backend();
TokenStoreNotifier &notifier();

QCoro::Task<std::optional<QString>> accessToken();
QCoro::Task<std::optional<QString>> refreshToken();
QCoro::Task<bool> hasStoredTokens();

// The current sign-in; changes with every save() and clear().
quint64 generation();
// Counts the sign-ins (saves) and runs (backends) of the process.
quint64 signIns();
// The tokens were last cleared by signOut(), with no sign-in since.
bool signedOutOnPurpose();

// A sign-in: stores both tokens as a new generation.
QCoro::Task<void> save(AuthTokens tokens);
// Stores refreshed tokens if `generation` is still the current one; false (nothing stored) when
// the sign-in they were refreshed from has ended.
QCoro::Task<bool> saveRefreshed(AuthTokens tokens, quint64 generation);
// Never throws: a delete the keyring refuses leaves a mark in the settings instead, and the next
// run deletes the tokens before it reads them.
QCoro::Task<void> clear();
// clear() for a sign-out the student asked for; false (and signOutNotCleared) when the keyring
// kept the tokens.
QCoro::Task<bool> signOut();
// Clears only when `generation` is still the current one; true when it did.
QCoro::Task<bool> clearIfCurrent(quint64 generation);

// Replaces the stored item of `account`; without a value it only deletes. The generation stays.
QCoro::Task<void> write(QString account, std::optional<QString> value);

} // namespace TokenStore
