#pragma once

#include "model/MessageRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

class SleepClock;

// The inbox column's store: the viewer's threads in the service's order, split into the inbox
// proper and the message requests waiting for the viewer's answer.
//
// Fetches may overlap (the poll, a retry, the reload after a message request went out): each
// supersedes the one still running, and only the newest applies its outcome. A change made here
// to a row (an answered request, a read receipt) ends the fetch under way, whose answer predates
// it, and asks again. A fetch shows nothing of itself until it ends: rows on show stay, and a
// failure stays on show too. A failed fetch keeps rows on show (they are published again); only a
// fetch with no rows on show fails visibly. A cancelled one changes nothing.
class MessagesInboxStore : public QObject
{
    Q_OBJECT

public:
    using Rows = std::vector<InboxThread>;

    static constexpr std::chrono::seconds pollInterval{5};

    explicit MessagesInboxStore(QObject *parent = nullptr);
    // `clock` times the poll; it must outlive the store.
    explicit MessagesInboxStore(SleepClock &clock, QObject *parent = nullptr);
    ~MessagesInboxStore() override;

    const Loadable<Rows> &state() const { return m_rows.state(); }

    // "loading" unless rows are on show, then a fetch.
    QCoro::Task<void> load();
    // The list call and its outcome, without a "loading" of its own.
    QCoro::Task<void> fetch();
    // The screen's task while it is shown: a load, then a fetch 5 s after each one has ended.
    // Returns after stop().
    QCoro::Task<void> run();
    // Ends run() (signing out does too): its wait ends at once; a fetch under way still lands.
    void stop();
    bool isRunning() const { return m_running; }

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

    // The profile of a person the student is to write to who has no thread here yet; none when
    // the service has no such person to give.
    QCoro::Task<std::optional<DMProfile>> person(QString userId);

Q_SIGNALS:
    void changed();

private:
    const Rows &rows() const;
    const InboxThread *row(const QString &threadId) const;
    // After a change of a row: the list fetch under way ends unapplied and is asked for anew.
    void endEarlierFetch();

    SleepClock &m_clock;
    Loader<Rows> m_rows;
    bool m_running = false;
    quint64 m_runGeneration = 0;
    quint64 m_rowChanges = 0;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
