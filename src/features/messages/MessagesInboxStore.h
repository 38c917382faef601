#pragma once

#include "model/MessageRecords.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// The inbox column's store: the viewer's threads in the service's order, split into the inbox
// proper and the message requests waiting for the viewer's answer.
//
// Fetches may overlap (the screen's poll, a retry): each supersedes the one still running, and
// only the newest applies its outcome. Once rows are on show they stay: a refetch publishes no
// "loading", and a failed one keeps them. Only a load without rows on show fails visibly.
class MessagesInboxStore : public QObject
{
    Q_OBJECT

public:
    using Rows = std::vector<InboxThread>;

    explicit MessagesInboxStore(QObject *parent = nullptr);

    const Loadable<Rows> &state() const { return m_state; }

    // "loading" unless rows are on show, then a fetch.
    QCoro::Task<void> load();
    // The list call and its outcome, without a "loading" of its own. Ends with Superseded when a
    // newer fetch replaced it.
    QCoro::Task<void> fetch();

    // The inbox tab: every row but the viewer's incoming requests, the AI correspondent's first,
    // each group in the service's order.
    Rows inbox(const std::optional<QString> &viewerId) const;
    // The requests tab: pending rows addressed to the viewer, in the service's order.
    Rows requests(const std::optional<QString> &viewerId) const;
    std::optional<InboxThread> thread(const QString &id) const;
    // A usable row with the person: a "rejected" one is passed over.
    std::optional<InboxThread> threadWithUser(const QString &userId) const;

    // Takes over what the open conversation learned of its thread: its relationship state, its
    // request and, when the row has none, its other person. The row's last message, counts and
    // AI keys stay the inbox's own; a thread that changes none of these publishes nothing.
    void apply(const MessageThread &thread);
    // After an accepted read receipt: no unread messages, and the last message read now unless
    // it already was.
    void clearUnread(const QString &threadId);

Q_SIGNALS:
    void changed();

private:
    const Rows &rows() const;
    InboxThread *row(const QString &threadId);

    Loadable<Rows> m_state;
    quint64 m_loadRevision = 0;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
