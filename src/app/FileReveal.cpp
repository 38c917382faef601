/*
 * Selects a file in the desktop's file manager over the session bus, and falls back to opening the
 * file's folder when the bus, the service or the send is not available.
 */
#include "app/FileReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace FileReveal {

void reveal(const QString &path)
{
    const QFileInfo file(path);
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checked first, so a session with no such service goes straight to the folder fallback
    // instead of sending a call that nothing answers.
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value()) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           service, QStringLiteral("ShowItems"));
        // The arguments are a one-element list holding the file's absolute file URL, then an empty
        // string.
        call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
        // Without waiting: the file manager may take its time to come up.
        if (bus.send(call))
            return;
    }
    // absolutePath is the containing directory: for /home/a/notes.pdf this opens /home/a.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

} // namespace FileReveal
