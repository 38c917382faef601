#pragma once

#include "model/DeadlineRecord.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>
#include <vector>

class ShellStore;
class SleepClock;

// The deadlines screen's store: one list of Moodle deadlines at a time, filtered by the student's
// own state on the service, and the done-marks, changed optimistically.
//
// Loads: the list is keyed by the filter, so an answer or a failure applies only while it is the
// newest load's and its filter is still the one shown, otherwise it is dropped. A reload keeps a
// list on show until its answer, quietly; a filter switch shows "loading" at once. A failed load
// shows its failure, also over a list; a cancelled one changes nothing (a "loading" stays until
// the next load). The filter's load and the screen's loads are one kind of request: each new one
// replaces the one still running, which then ends superseded.
//
// Changes: the list changes at once, the service is asked, and its answer's state is taken over
// (nothing else of it); a failure puts back that one deadline as it was when the change began, at
// its place among the rows now on show (a change of another row that ended meanwhile stays), and
// toasts why. A change whose load revision is no longer current when it ends (a reload or a filter
// switch came in between) is dropped without toast, rollback or badge refresh: the newer list
// already shows the service's state. One change per deadline at a time; its id leaves
// `updatingIDs` however the change ends. Changes run to their end even when the screen has gone
// (the screen keeps the store for them, see Outliving).
class DeadlinesStore : public QObject
{
    Q_OBJECT

public:
    enum class Filter { Open, Completed, All };
    static constexpr std::array<Filter, 3> allFilters{Filter::Open, Filter::Completed, Filter::All};
    // The value of "personal_state" the service filters by, "all" as well.
    static QString rawValue(Filter filter);
    static std::optional<Filter> filterFrom(const QString &raw);

    using List = std::vector<Deadline>;

    // `clock` tells the time a changed deadline is overdue against; it must outlive the store.
    explicit DeadlinesStore(SleepClock &clock, QObject *parent = nullptr);
    ~DeadlinesStore() override;

    const Loadable<List> &state() const { return m_list.state(); }
    Filter filter() const { return m_filter; }
    const QSet<QString> &updatingIDs() const { return m_updatingIDs; }

    // Loads the list of the current filter, keeping a list on show; returns when the answer was
    // applied or dropped. Never throws for a failure (see RequestScope for what it lets pass).
    QCoro::Task<void> load();
    // Switches the filter and loads its list in the background; the same filter does nothing.
    void select(Filter filter);
    // The screen went: its load ends as a cancellation.
    void cancelLoad();

    // Changes `deadline` (as its row shows it) to `personalState`; toasts and refreshes the badges
    // through `shell` while it exists. Never throws for a failure.
    QCoro::Task<void> update(Deadline deadline, QString personalState, QPointer<ShellStore> shell);

    // `deadline` with another personal state and its overdue mark worked out anew against `now`:
    // overdue only when open and due before `now`.
    static Deadline withState(const QString &personalState, Deadline deadline, const QDateTime &now);

Q_SIGNALS:
    // state, filter or updatingIDs
    void changed();

private:
    QCoro::Task<void> perform();
    // Puts `deadline` into `list` by the current filter (replaced, removed or appended) and shows it.
    void apply(const Deadline &deadline, List list);
    bool belongs(const Deadline &deadline) const;
    // `list` with the deadline `id` as `before` had it: the row put back before the first row
    // that followed it in `before` and is still in `list`, or taken out when `before` had none.
    static List restored(const QString &id, const List &before, List list);

    SleepClock &m_clock;
    Filter m_filter = Filter::Open;
    Loader<List> m_list;
    QSet<QString> m_updatingIDs;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
