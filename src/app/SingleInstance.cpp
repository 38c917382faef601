#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

constexpr QByteArrayView raiseLine = "raise\n";
constexpr QByteArrayView answerLine = "ok\n";

} // namespace

SingleInstance::SingleInstance(const QString &directory, const QString &name, QObject *parent)
    : QObject(parent)
    // Absolute, whatever it was given: a relative lock would depend on the working directory, and
    // a relative socket name would land in the shared temporary directory.
    , m_socketPath(QDir(QFileInfo(directory).absoluteFilePath()).filePath(name + QStringLiteral(".socket")))
    , m_lock(QDir(QFileInfo(directory).absoluteFilePath()).filePath(name + QStringLiteral(".lock")))
{
    // A lock is stale only when its process is gone, never because it is old: the client runs
    // for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The socket file goes before the lock is released, or the next owner's fresh socket could be
    // the one removed.
    delete m_server;
    m_server = nullptr;
}

QString SingleInstance::userDirectory()
{
    // Only a runtime directory the session names: without one Qt makes up a folder under the
    // temporary directory, which a start with another TMPDIR would not share.
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty() && isPrivateFolder(runtime))
            return QFileInfo(runtime).absoluteFilePath();
    }
    // The user's own folder of the application: the same for every start, whatever its working
    // directory, and closed to everyone else.
    const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                 .absoluteFilePath(QStringLiteral("run"));
    QDir().mkpath(fallback);
    QFile::setPermissions(fallback, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!isPrivateFolder(fallback))
        qWarning("Orvane: %s is not private to this user", qPrintable(QDir::toNativeSeparators(fallback)));
    return fallback;
}

bool SingleInstance::isPrivateFolder(const QString &path)
{
    const QFileInfo folder(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return folder.isDir() && folder.ownerId() == uint(::getuid()) && !(folder.permissions() & others);
}

bool SingleInstance::claim(int waitMs)
{
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError) {
            askRunningCopy(waitMs);
            return false;
        }
        // No lock can be made here at all (a read-only or missing directory): run rather than
        // refuse to start, without the guard.
        qWarning("Orvane: cannot take the lock of the running copy in %s",
                 qPrintable(QDir::toNativeSeparators(m_socketPath)));
        return true;
    }
    // Whatever socket file is here was left by a copy that ended without removing it.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (!m_server->listen(m_socketPath))
        qWarning("Orvane: later starts cannot reach this copy: %s", qPrintable(m_server->errorString()));
    return true;
}

bool SingleInstance::askRunningCopy(int waitMs)
{
    // The owner may have taken the lock a moment ago and not be listening yet.
    const QDeadlineTimer deadline(waitMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(raiseLine.data(), raiseLine.size());
            while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState &&
                   socket.waitForReadyRead(int(deadline.remainingTime()))) {
            }
            return socket.readLine() == answerLine.toByteArray();
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line == raiseLine.toByteArray())
                Q_EMIT raiseRequested();
            socket->write(answerLine.data(), answerLine.size());
            socket->disconnectFromServer();
        });
    }
}
