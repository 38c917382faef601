#pragma once

#include "model/AccountRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <vector>

class ShellStore;

// The notifications sheet's store: the list the sheet shows. The list is the shell store's (the
// sidebar's badges count from it): a reload here runs a round of the badges through this store's
// requests, and the list follows every change the shell makes to it (its own refresh, a
// mark-read).
//
// Loads: a list the shell already holds shows at once, and a reload refreshes it in place (the
// refresh button turns busy); with none held yet the sheet shows "loading", and a failure with
// nothing on show shows itself with a retry. A failed refresh keeps the list on show; a cancelled
// load goes back to what was on show. Only the newest load applies, and one reload runs at a
// time. The reload the sheet starts when it opens ends with the sheet (cancelOpening); one from
// the refresh button runs to its end when the sheet keeps the store for it (see Outliving).
class NotificationsStore : public QObject
{
    Q_OBJECT

public:
    using List = std::vector<OrvaneNotification>;

    explicit NotificationsStore(ShellStore &shell, QObject *parent = nullptr);

    const Loadable<List> &state() const { return m_list.state(); }
    // A reload of this store runs.
    bool isRefreshing() const { return m_list.isRunning(); }
    // Unread by the sheet's own rule, in the list on show.
    int unreadCount() const;

    // The sheet opened: its first reload.
    QCoro::Task<void> open();
    // The refresh button: a reload, unless one runs.
    QCoro::Task<void> refresh();
    // The sheet closed: the reload it opened with ends.
    void cancelOpening();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> reload(QString kind);
    void follow();

    ShellStore &m_shell;
    Loader<List> m_list;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
