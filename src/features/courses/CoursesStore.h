#pragma once

#include "model/CourseRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

class SleepClock;

// The course list's store. Loads may overlap (the timed reload, a Moodle sync's reload, a retry):
// only the newest applies its outcome, and an older one, whenever it ends and whatever with,
// changes nothing. A list once shown is never dropped by a failed or cancelled reload; a
// cancelled first load goes back to showing nothing.
class CoursesStore : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds reloadInterval{15};

    explicit CoursesStore(QObject *parent = nullptr);
    // `clock` must outlive the store.
    explicit CoursesStore(SleepClock &clock, QObject *parent = nullptr);
    ~CoursesStore() override;

    const Loadable<std::vector<Course>> &state() const { return m_list.state(); }
    bool refreshing() const { return m_list.isRefreshing(); }
    // The number of courses loaded; none while no list is.
    std::optional<int> loadedCount() const;

    // Fetches the list once and publishes the outcome; never throws for a failure.
    QCoro::Task<void> load();
    // The screen's task while it is shown: a load at once unless a list is on show, then a reload
    // 15 s after each load has ended. Returns after stop().
    QCoro::Task<void> run();
    // Ends run(): its sleep ends, and a load of its own in flight ends as a cancellation.
    void stop();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadAs(QString kind);

    SleepClock &m_clock;
    Loader<std::vector<Course>> m_list;
    bool m_running = false;
    qint64 m_runGeneration = 0;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
