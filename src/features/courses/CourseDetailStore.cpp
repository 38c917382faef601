/*
 * Loads one course together with the student's courseware still waiting for generation, and then
 * polls the lesson-generation status while lessons are being produced. A load goes through
 * fetchPage, which starts the course call and the pending-list call side by side under kinds of
 * that load in the RequestScope. The Loader then hands the page to adopt, which keeps the pending
 * list and returns the course to show. monitorGeneration loops over status, pending list, an
 * optional course refetch and a sleep, checking its revision token after every await so that a
 * newer run ends older ones. Every published change is announced through changed(), and cancelWork
 * aborts every request in flight.
 */
#include "features/courses/CourseDetailStore.h"

#include "app/SleepClock.h"
#include "features/courses/CoursesAPI.h"
#include "model/ListEnvelope.h"
#include "network/APIClient.h"
#include "network/Endpoint.h"
#include "network/OrvaneAPI/Courses.h"
#include "support/ErrorText.h"

namespace {

// The service answers with every pending courseware of the student, whatever the course.
QCoro::Task<ListEnvelope<LogicalCourseware>> fetchPendingCourseware()
{
    // Asks only for the pending state; the answer spans all courses, so each caller filters it by
    // course id.
    const Endpoint endpoint{QStringLiteral("logical-courseware"),
                            QStringLiteral("GET"),
                            {{QStringLiteral("state"), QStringLiteral("pending")}}};
    return APIClient::shared().send<ListEnvelope<LogicalCourseware>>(endpoint);
}

} // namespace

// Delegates with the process-wide monotonic clock, so the monitor's sleeps use real time.
CourseDetailStore::CourseDetailStore(QObject *parent)
    : CourseDetailStore(SleepClock::monotonic(), parent)
{}

// The Loader emits changed() on each state change of the course and passes each page it takes to
// adopt, so the pending list is replaced together with the course and not when fetchPage returns.
CourseDetailStore::CourseDetailStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_course([this] { Q_EMIT changed(); }, loaderPolicy, [this](Page page) { return adopt(std::move(page)); })
{}

CourseDetailStore::~CourseDetailStore() = default;

// Replaces the whole list with the units of course `id`: a poll that finds none for this course
// clears what was shown.
void CourseDetailStore::publishPending(const std::vector<LogicalCourseware> &all, const QString &id)
{
    std::vector<LogicalCourseware> mine;
    for (const LogicalCourseware &unit : all) {
        if (unit.courseId == id)
            mine.push_back(unit);
    }
    m_pendingCourseware = std::move(mine);
}

Course CourseDetailStore::adopt(Page page)
{
    // The pending list of a page was already filtered to its course in fetchPage.
    m_pendingCourseware = std::move(page.pending);
    return std::move(page.course);
}

QCoro::Task<CourseDetailStore::Page> CourseDetailStore::fetchPage(QString id)
{
    // Each load's two calls have kinds of their own: a later load, or the monitor, must not
    // supersede them, since the loader decides what an outcome may change.
    const QString serial = QString::number(++m_loadSerial);
    const QString courseKind = QStringLiteral("course#") + serial;
    const QString pendingKind = QStringLiteral("pending#") + serial;
    // Both calls are started before either is awaited, so the two requests run at the same time.
    QCoro::Task<Course> courseCall = m_requests.run(courseKind, &OrvaneAPI::course, id);
    QCoro::Task<ListEnvelope<LogicalCourseware>> pendingCall = m_requests.run(pendingKind, &fetchPendingCourseware);

    std::optional<Course> course;
    std::optional<ListEnvelope<LogicalCourseware>> pending;
    std::exception_ptr failure;
    // A failure is held rather than thrown, so the pending call is still awaited below and neither
    // task is left behind.
    try {
        Course answer = co_await courseCall;
        course = std::move(answer);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure)
        m_requests.cancel(pendingKind); // the pending list is of no use without the course
    // Even after its cancellation the pending call is awaited; a failure it reports never replaces
    // the course's failure, since only the first failure is kept.
    try {
        ListEnvelope<LogicalCourseware> answer = co_await pendingCall;
        pending = std::move(answer);
    } catch (const std::exception &) {
        if (!failure)
            failure = std::current_exception();
    }
    // The course's failure wins over the pending list's, so the loader sees why the course could
    // not be read.
    if (failure)
        std::rethrow_exception(failure);

    // Reaching this line means both calls answered, so both optionals hold values.
    Page page{std::move(*course), {}};
    // Units are moved out of the envelope, keeping only those whose courseId equals the requested
    // id.
    for (LogicalCourseware &unit : pending->items) {
        if (unit.courseId == id)
            page.pending.push_back(std::move(unit));
    }
    co_return page;
}

QCoro::Task<void> CourseDetailStore::load(QString id)
{
    // Another course starts from nothing: its "loading" shows at once, and a cancelled load of
    // it goes back to nothing rather than to the course before. The same course again (a retry,
    // the page shown anew) keeps what is on show, its failure too, until the answer.
    const bool again = m_loadedId == id;
    // Forgetting first drops the previous course, so its content never stays on show under a
    // different id.
    if (!again)
        m_course.forget();
    m_loadedId = id;
    QCoro::Task<Page> call = fetchPage(id);
    if (again) {
        // Only the while-loading rule differs from the store's policy; the failure handling and
        // quiet refresh stay as they are.
        LoaderPolicy keep = loaderPolicy;
        keep.whileLoading = LoaderPolicy::WhileLoading::KeepState;
        co_await m_course.load(std::move(call), keep);
    } else {
        co_await m_course.load(std::move(call));
    }
}

QCoro::Task<void> CourseDetailStore::monitorGeneration(QString id)
{
    // Each run takes a new revision; every earlier run sees a token that no longer matches and
    // returns at its next check.
    const qint64 token = ++m_monitorRevision;
    // Runs do not supersede each other's calls: an earlier run ends at its next check instead.
    const QString kind = QStringLiteral("monitor#") + QString::number(token);

    // The baseline is the course on show: with 5 lessons shown, a status of published 5 refetches
    // nothing, while published 6 refetches the course.
    qint64 lastPublished = 0;
    bool expecting = false;
    if (const Course *course = m_course.state().value()) {
        if (course->lessons)
            lastPublished = qint64(course->lessons->size());
        // Lessons are expected when the course reports pending courseware or has a lesson list
        // that is present but empty; an absent list alone does not count.
        expecting = course->pendingCount.value_or(0) > 0 || (course->lessons && course->lessons->empty());
    }
    int emptyPolls = 0;

    while (token == m_monitorRevision) {
        CourseGenerationStatus status;
        try {
            CourseGenerationStatus answer = co_await m_requests.run(kind, &CoursesAPI::generationStatus, id);
            status = std::move(answer);
        } catch (const std::exception &) {
            // A failed or cancelled status call ends the run without publishing anything.
            co_return;
        }
        // A newer run may have started during the await; this run then leaves the store to it.
        if (token != m_monitorRevision)
            co_return;
        // The status is published before the pending list is fetched, so the rail can show it one
        // step early.
        m_generation = status;
        Q_EMIT changed();

        std::vector<LogicalCourseware> pending;
        try {
            ListEnvelope<LogicalCourseware> answer = co_await m_requests.run(kind, &fetchPendingCourseware);
            pending = std::move(answer.items);
        } catch (const std::exception &) {
            co_return;
        }
        if (token != m_monitorRevision)
            co_return;
        publishPending(pending, id);
        Q_EMIT changed();

        // The course is refetched only when the published count moved since the last one seen.
        if (status.published != lastPublished) {
            std::optional<Course> course;
            try {
                Course answer = co_await m_requests.run(kind, &OrvaneAPI::course, id);
                course = std::move(answer);
            } catch (const std::exception &) {
                co_return;
            }
            if (token != m_monitorRevision)
                co_return;
            // The new course is shown directly, without a load; lastPublished is moved only after
            // the refetch succeeded, so a failed refetch would be tried again on the next poll.
            m_course.show(std::move(*course));
            lastPublished = status.published;
        }

        // With no lessons at all a run waits only while lessons are expected: emptyPolls goes 0,
        // 1, 2, 3 over three such statuses, and the fourth ends the run.
        if (status.total == 0) {
            if (!expecting || emptyPolls >= emptyPollLimit)
                co_return;
            ++emptyPolls;
        } else if (status.published == status.total || status.failed >= 1 || status.state == QStringLiteral("idle") ||
                   status.state == QStringLiteral("awaiting_approval")) {
            co_return;
        }

        try {
            const std::chrono::milliseconds interval = pollInterval;
            // The sleep runs under the run's own kind, so cancelWork interrupts it like any
            // request and the catch ends the loop.
            co_await m_requests.run(kind, &SleepClock::sleep, &m_clock, interval);
        } catch (const std::exception &) {
            co_return;
        }
    }
}

void CourseDetailStore::cancelWork()
{
    // This also cancels the monitor's current call, which makes its catch end the run.
    m_requests.cancelAll();
}
