#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// Keeps one running copy of the client per user. Two copies would both hold the single-use
// refresh token, and whichever refreshed second would be signed out by the first; so a second
// start asks the running copy to come forward and leaves.
//
// The lock file decides who runs: it names its owner's process, so the lock of a copy that
// crashed is taken over rather than believed. Only the owner listens on the socket beside it,
// and it clears a socket file a crashed owner left behind before listening.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `directory` is private to the user (see userDirectory()); `name` tells the files apart.
    explicit SingleInstance(const QString &directory, const QString &name = QStringLiteral("orvane"),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Where the lock and the socket go, always an absolute path: the session's runtime directory
    // ($XDG_RUNTIME_DIR) when it names one that is private to the user, else the folder "run" in
    // the application's data location, created private (0700).
    static QString userDirectory();
    // A folder of this user that no one else may read, write or enter.
    static bool isPrivateFolder(const QString &path);

    // True when this process is now the running copy. False when another copy runs: it has then
    // been asked to raise its window (or could not be reached within `waitMs`).
    bool claim(int waitMs = 5000);
    bool isPrimary() const { return m_server != nullptr; }
    QString socketPath() const { return m_socketPath; }

Q_SIGNALS:
    // A later start asked this copy to show itself.
    void raiseRequested();

private:
    bool askRunningCopy(int waitMs);
    void acceptConnections();

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};
