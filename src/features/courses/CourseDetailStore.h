#pragma once

#include "model/CourseRecords.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

class SleepClock;

// The course page's store: one course, its lesson-generation status and the student's courseware
// of the course that still waits for generation. A load is guarded by the id it was started for:
// an outcome for another id than the one loaded last changes nothing, a failure included, so a
// late failure of an earlier course never replaces the course on show.
class CourseDetailStore : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds pollInterval{4};
    // Statuses with no lessons at all that a run waits through while lessons are expected.
    static constexpr int emptyPollLimit = 3;

    explicit CourseDetailStore(QObject *parent = nullptr);
    // `clock` must outlive the store.
    explicit CourseDetailStore(SleepClock &clock, QObject *parent = nullptr);
    ~CourseDetailStore() override;

    const Loadable<Course> &state() const { return m_state; }
    const std::optional<CourseGenerationStatus> &generation() const { return m_generation; }
    const std::vector<LogicalCourseware> &pendingCourseware() const { return m_pendingCourseware; }
    const std::optional<QString> &loadedId() const { return m_loadedId; }
    qint64 monitorRevision() const { return m_monitorRevision; }

    // Fetches the course and the pending courseware together; never throws for a failure.
    QCoro::Task<void> load(QString id);
    // One run of the generation monitor: polls the status every 4 s while lessons are being
    // generated and refetches the course whenever the published count changes. Starting a run
    // ends every earlier one; a run ends silently.
    QCoro::Task<void> monitorGeneration(QString id);
    // The page's task ends: every load and monitor call in flight ends as a cancellation.
    void cancelWork();

Q_SIGNALS:
    void changed();

private:
    void publishPending(const std::vector<LogicalCourseware> &all, const QString &id);

    SleepClock &m_clock;
    Loadable<Course> m_state;
    std::optional<CourseGenerationStatus> m_generation;
    std::vector<LogicalCourseware> m_pendingCourseware;
    std::optional<QString> m_loadedId;
    qint64 m_monitorRevision = 0;
    qint64 m_loadSerial = 0;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
