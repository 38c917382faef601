#pragma once

#include "model/CommunityRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class SleepClock;

// The new-message sheet's store: the people the student may write to, searched as they type,
// and the first message, which always goes out as a message request.
//
// A search waits 0.35 s after the last keystroke. Of overlapping people loads only the one started
// last changes the list, whatever order the answers come in; a list on show stays while a search
// runs, a failure replaces it, a cancelled load changes nothing. One send at a time; it runs to
// its end when the sheet has gone (the sheet keeps the store for it).
class DMNewMessageStore : public QObject
{
    Q_OBJECT

public:
    using People = std::vector<CommunityPerson>;
    // Awaited with the recipient's id once the service took the request.
    using OnSent = std::function<QCoro::Task<void>(QString userId)>;

    static constexpr std::chrono::milliseconds searchDelay{350};

    // `clock` times the search's wait; it must outlive the store.
    explicit DMNewMessageStore(SleepClock &clock, QObject *parent = nullptr);
    ~DMNewMessageStore() override;

    const Loadable<People> &people() const { return m_people.state(); }
    bool isSending() const { return m_sending; }
    // Why the last send did not go out; none before a send and while one runs.
    const std::optional<QString> &sendError() const { return m_sendError; }

    // The people for `search`, without its spaces and tabs at both ends (nothing left: everyone).
    QCoro::Task<void> loadPeople(QString search);
    // Loads the people for `search` 0.35 s after the last call.
    void scheduleSearch(QString search);
    // The sheet went: no search waits any more.
    void cancelSearch();
    // Sends `body` to `recipientId` and then awaits `onSent`; true when it went out. Nothing
    // while a send runs.
    QCoro::Task<bool> send(QString recipientId, QString body, OnSent onSent);

Q_SIGNALS:
    void changed();

private:
    SleepClock &m_clock;
    Loader<People> m_people;
    bool m_sending = false;
    std::optional<QString> m_sendError;
    std::function<void()> m_callOffSearch; // the search waiting for the last keystroke, if any
    RequestScope m_requests;               // last: aborts this store's requests first when it goes
};
