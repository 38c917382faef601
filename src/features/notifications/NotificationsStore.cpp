/*
 * Keeps the sheet's list in a Loader that mirrors the shell store's notifications. Reloads go
 * through ShellStore::reloadBadges under this store's RequestScope, tagged by kind, and each
 * badgesChanged pushes the shell's current list into the Loader.
 */
#include "features/notifications/NotificationsStore.h"

#include "app/ShellStore.h"
#include "features/notifications/NotificationLinks.h"

namespace {

const QString openingKind = QStringLiteral("opening");
const QString refreshKind = QStringLiteral("refresh");

} // namespace

NotificationsStore::NotificationsStore(ShellStore &shell, QObject *parent)
    : QObject(parent)
    , m_shell(shell)
    , m_list([this] { Q_EMIT changed(); })
{
    connect(&m_shell, &ShellStore::badgesChanged, this, &NotificationsStore::follow);
    // A list the shell already holds shows before any reload runs.
    if (m_shell.notificationsLoaded())
        m_list.show(m_shell.notifications());
}

int NotificationsStore::unreadCount() const
{
    int count = 0;
    if (const List *items = m_list.state().value()) {
        for (const OrvaneNotification &item : *items)
            count += NotificationLinks::isUnread(item) ? 1 : 0;
    }
    return count;
}

QCoro::Task<void> NotificationsStore::open()
{
    return reload(openingKind);
}

QCoro::Task<void> NotificationsStore::refresh()
{
    return reload(refreshKind);
}

void NotificationsStore::cancelOpening()
{
    m_requests.cancel(openingKind);
}

QCoro::Task<void> NotificationsStore::reload(QString kind)
{
    // A second reload while one runs returns at once, whatever its kind; the kind tags the request
    // so that cancelOpening ends only the opening one.
    if (m_list.isRunning())
        co_return;
    QCoro::Task<List> call = m_shell.reloadBadges(m_requests, kind);
    co_await m_list.load(std::move(call));
}

void NotificationsStore::follow()
{
    // Counts change here too: only a list the shell holds, and one that differs, is shown.
    if (!m_shell.notificationsLoaded())
        return;
    const List *shown = m_list.state().value();
    // An equal list is skipped, so a change that touches only the badge counts neither emits
    // changed nor redraws the sheet.
    if (shown && *shown == m_shell.notifications())
        return;
    m_list.show(m_shell.notifications());
}
