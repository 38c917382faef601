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

// The course page's store: one course, its lesson-generation status and the student's courseware
// of the course that still waits for generation. Of overlapping loads only the newest applies
// its outcome: an earlier load's, for another course or the same one, changes nothing, a failure
// included, so a late failure of an earlier course never replaces the course on show. A load of
// the course on show keeps it on show while it runs, a failure too (a retry), and publishes
// nothing until it ends; a load of another course starts from nothing. A failure replaces the course on show; a
// cancellation leaves it. The generation monitor is guarded by its own revision: a new run ends the last.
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

    const Loadable<Course> &state() const { return m_course.state(); }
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
    // What one load brings back: the course and this course's pending courseware.
    struct Page
    {
        Course course;
        std::vector<LogicalCourseware> pending;
    };

    static constexpr LoaderPolicy loaderPolicy{.onFailure = LoaderPolicy::OnFailure::ShowFailure, .quietRefresh = true};

    QCoro::Task<Page> fetchPage(QString id);
    Course adopt(Page page);
    void publishPending(const std::vector<LogicalCourseware> &all, const QString &id);

    SleepClock &m_clock;
    Loader<Course, Page> m_course;
    std::optional<CourseGenerationStatus> m_generation;
    std::vector<LogicalCourseware> m_pendingCourseware;
    std::optional<QString> m_loadedId;
    qint64 m_monitorRevision = 0;
    qint64 m_loadSerial = 0;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
