#include "features/agent/CourseAgentStore.h"

#include "app/ReduceMotion.h"
#include "features/agent/CourseAgentAPI.h"
#include "network/OrvaneStreams.h"
#include "support/ErrorText.h"

#include <algorithm>
#include <utility>

namespace {

// Kinds of the scope's calls. A new load replaces the running one; the event stream's reads,
// its thread fetches and its pauses share one kind, so stopping the stream stops whichever of
// them runs. Actions have no kind: only the store's end stops them.
const QString coursewareKind = QStringLiteral("courseware");
const QString threadsKind = QStringLiteral("threads");
const QString streamKind = QStringLiteral("stream");
const QString refreshKind = QStringLiteral("refresh");

// Events after which the stages, progress and artifacts on screen are out of date.
bool asksForRefresh(const QString &eventType)
{
    return eventType == u"stage_started" || eventType == u"stage_progress" || eventType == u"stage_completed" ||
           eventType == u"artifact_updated" || eventType == u"approval_required";
}

std::chrono::milliseconds reconnectPause(int attempt)
{
    return std::chrono::seconds(std::min(8, 1 << (attempt + 1)));
}

} // namespace

CourseAgentStore::CourseAgentStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{}

CourseAgentStore::~CourseAgentStore() = default;

std::optional<QString> CourseAgentStore::jobID() const
{
    if (!m_thread || !m_thread->latestJob)
        return std::nullopt;
    return m_thread->latestJob->id;
}

bool CourseAgentStore::isRunning() const
{
    if (!m_thread || !m_thread->latestJob)
        return false;
    const QString &state = m_thread->latestJob->state;
    return state == u"queued" || state == u"running" || state == u"cancel_requested";
}

void CourseAgentStore::fail(const std::exception &error)
{
    m_error = orvaneMessage(error);
}

void CourseAgentStore::setSubmitting(bool on)
{
    m_submitting = on;
    Q_EMIT changed();
}

QCoro::Task<void> CourseAgentStore::refetchThread(QString kind)
{
    if (!m_thread)
        co_return;
    const QString threadId = m_thread->id;
    AgentThread fresh = co_await m_requests.run(kind, &CourseAgentAPI::thread, threadId);
    m_thread = std::move(fresh);
    ++m_actionThreads;
}

// ---------------------------------------------------------------------------------------------
// Loading and actions

QCoro::Task<void> CourseAgentStore::load(QString logicalCoursewareId)
{
    m_loading = true;
    Q_EMIT changed();
    const int actionThreadsAtStart = m_actionThreads;
    const int actionCoursewaresAtStart = m_actionCoursewares;
    // Both requests leave now; the courseware is awaited first.
    QCoro::Task<LogicalCourseware> coursewareCall =
        m_requests.run(coursewareKind, &CourseAgentAPI::logicalCourseware, logicalCoursewareId);
    QCoro::Task<std::vector<AgentThread>> threadsCall =
        m_requests.run(threadsKind, &CourseAgentAPI::threads, logicalCoursewareId);
    std::optional<LogicalCourseware> courseware;
    std::optional<std::vector<AgentThread>> threads;
    bool cancelled = false;
    std::exception_ptr failure;
    try {
        LogicalCourseware fetched = co_await coursewareCall;
        courseware = std::move(fetched);
        std::vector<AgentThread> listed = co_await threadsCall;
        threads = std::move(listed);
    } catch (const OperationCancelled &) {
        cancelled = true;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (!threads) {
        // Abandons the list when the courseware failed; applies nothing of either.
        m_requests.cancel(threadsKind);
        if (!cancelled)
            m_error = orvaneMessage(failure);
    } else {
        // An action that ended while this load was out read its answer later than the load: the
        // load's copy is the older one and would bring back a composer for a job already running.
        if (m_actionCoursewares == actionCoursewaresAtStart)
            m_courseware = std::move(courseware);
        if (m_actionThreads == actionThreadsAtStart) {
            if (threads->empty())
                m_thread.reset();
            else
                m_thread = std::move(threads->front());
        }
        m_error.reset();
    }
    m_loading = false;
    Q_EMIT changed();
}

void CourseAgentStore::cancelLoad()
{
    m_requests.cancel(coursewareKind);
    m_requests.cancel(threadsKind);
}

QCoro::Task<void> CourseAgentStore::createThread(QString mode)
{
    if (!m_courseware || m_submitting)
        co_return;
    setSubmitting(true);
    const QString kind;
    const QString coursewareId = m_courseware->id;
    try {
        AgentThread created = co_await m_requests.run(kind, &CourseAgentAPI::createThread, coursewareId, mode);
        m_thread = std::move(created);
        ++m_actionThreads;
        m_error.reset();
    } catch (const std::exception &error) {
        fail(error);
    }
    setSubmitting(false);
}

QCoro::Task<bool> CourseAgentStore::send(QString message)
{
    const QString text = message.trimmed();
    if (!m_thread || text.isEmpty() || m_submitting)
        co_return false;
    setSubmitting(true);
    const QString kind;
    const QString threadId = m_thread->id;
    bool accepted = false;
    try {
        AgentThread answered = co_await m_requests.run(kind, &CourseAgentAPI::postMessage, threadId, text);
        m_thread = std::move(answered);
        ++m_actionThreads;
        m_error.reset();
        accepted = true;
    } catch (const std::exception &error) {
        fail(error);
    }
    setSubmitting(false);
    co_return accepted;
}

QCoro::Task<void> CourseAgentStore::cancel()
{
    const std::optional<QString> job = jobID();
    if (!job || m_submitting)
        co_return;
    setSubmitting(true);
    const QString kind;
    const QString jobId = *job;
    try {
        co_await m_requests.run(kind, &CourseAgentAPI::cancelJob, jobId);
        co_await refetchThread(kind);
        // A stop that went through leaves an earlier error on show.
    } catch (const std::exception &error) {
        fail(error);
    }
    setSubmitting(false);
}

QCoro::Task<void> CourseAgentStore::retry()
{
    const std::optional<QString> job = jobID();
    if (!job || m_submitting)
        co_return;
    setSubmitting(true);
    const QString kind;
    const QString jobId = *job;
    try {
        co_await m_requests.run(kind, &CourseAgentAPI::retryJob, jobId);
    } catch (const std::exception &error) {
        fail(error);
        setSubmitting(false);
        co_return;
    }
    // The new run is under way at the service whether or not the thread can be read back now:
    // it gets a stream of its own, and the stream reads the thread again.
    try {
        co_await refetchThread(kind);
    } catch (const std::exception &) {
    }
    m_streamError.reset();
    ++m_streamEpoch;
    m_error.reset();
    setSubmitting(false);
}

QCoro::Task<std::optional<QString>> CourseAgentStore::publish(QString jobId)
{
    std::optional<QString> lessonId;
    if (m_submitting)
        co_return lessonId;
    setSubmitting(true);
    const QString kind;
    try {
        AgentJob published = co_await m_requests.run(kind, &CourseAgentAPI::publishJob, jobId);
        lessonId = published.resultLessonId;
    } catch (const std::exception &error) {
        fail(error);
        setSubmitting(false);
        std::optional<QString> none;
        co_return none;
    }
    // Published: what the answer says stands. A thread that cannot be read back now is left to
    // the next read when the answer named the lesson, which opens all the same.
    std::optional<QString> unread;
    try {
        co_await refetchThread(kind);
    } catch (const std::exception &error) {
        unread = orvaneMessage(error);
    }
    if (m_courseware) {
        const QString coursewareId = m_courseware->id;
        try {
            LogicalCourseware fresh = co_await m_requests.run(kind, &CourseAgentAPI::logicalCourseware, coursewareId);
            m_courseware = std::move(fresh);
            ++m_actionCoursewares;
        } catch (const std::exception &) {
            // The old courseware stays; the lesson is published all the same.
        }
    }
    m_error.reset();
    if (unread && !lessonId) {
        // Nothing to open and the card still offers a publish the service has already taken:
        // the student hears why, and the thread is read again shortly to show where it stands.
        m_error = unread;
        scheduleRefresh();
    } else if (!lessonId && m_thread && m_thread->latestJob) {
        lessonId = m_thread->latestJob->resultLessonId;
    }
    setSubmitting(false);
    co_return lessonId;
}

// ---------------------------------------------------------------------------------------------
// The job's event stream

void CourseAgentStore::stopStreaming()
{
    m_requests.cancel(streamKind);
    m_stream.close();
}

void CourseAgentStore::restartStream()
{
    m_streamError.reset();
    ++m_streamEpoch;
    Q_EMIT changed();
}

QCoro::Task<void> CourseAgentStore::streamEvents()
{
    // A new run replaces the last, whatever this one finds.
    stopStreaming();
    const std::optional<QString> captured = jobID();
    if (!captured)
        co_return;
    const QString jobId = *captured;
    m_events.clear();
    m_streamError.reset();
    Q_EMIT changed();
    int attempt = 0;
    while (true) {
        std::exception_ptr failure;
        m_stream = OrvaneAPI::streamAgentEvents(jobId, ReduceMotion::isOn());
        try {
            while (true) {
                std::optional<AgentEvent> event = co_await m_requests.next(streamKind, m_stream);
                if (!event)
                    break;
                // A connection that brings an event starts the count of failures afresh.
                attempt = 0;
                receive(*event);
            }
        } catch (const OperationCancelled &) {
            co_return;
        } catch (const std::exception &) {
            failure = std::current_exception();
        }

        // The connection's own thread fetch makes a pending refresh needless.
        forgetPendingRefresh();
        if (m_thread) {
            const QString threadId = m_thread->id;
            try {
                AgentThread fresh = co_await m_requests.run(streamKind, &CourseAgentAPI::thread, threadId);
                m_thread = std::move(fresh);
                Q_EMIT changed();
            } catch (const OperationCancelled &) {
                co_return;
            } catch (const std::exception &) {
                if (!failure) // the stream's own error is the one to report
                    failure = std::current_exception();
            }
        }
        if (!isRunning())
            co_return;
        if (jobID() != jobId)
            co_return; // another job now: its own run reads it
        if (attempt >= reconnectAttempts) {
            m_streamError = failure ? orvaneMessage(failure) : QStringLiteral("实时连接已断开");
            Q_EMIT changed();
            co_return;
        }
        const std::chrono::milliseconds pause = reconnectPause(attempt);
        try {
            co_await m_requests.run(streamKind, &SleepClock::sleep, &m_clock, pause);
        } catch (const OperationCancelled &) {
            co_return;
        }
        ++attempt;
    }
}

void CourseAgentStore::receive(const AgentEvent &event)
{
    const bool known =
        std::any_of(m_events.begin(), m_events.end(), [&event](const AgentEvent &seen) { return seen.id == event.id; });
    if (!known) {
        m_events.push_back(event);
        Q_EMIT changed();
    }
    // A replayed progress event still asks for a refresh; the debounce keeps it to one.
    if (asksForRefresh(event.eventType))
        scheduleRefresh();
}

void CourseAgentStore::scheduleRefresh()
{
    if (m_refreshPending || !m_thread)
        return;
    m_refreshPending = true;
    refreshAfterPause(m_thread->id, ++m_refreshSerial);
}

void CourseAgentStore::forgetPendingRefresh()
{
    m_requests.cancel(refreshKind);
    m_refreshPending = false;
}

QCoro::Task<void> CourseAgentStore::refreshAfterPause(QString threadId, int serial)
{
    const std::chrono::milliseconds pause = refreshDebounce;
    try {
        co_await m_requests.run(refreshKind, &SleepClock::sleep, &m_clock, pause);
    } catch (const OperationCancelled &) {
        co_return; // forgotten: the stream has fetched the thread itself
    }
    try {
        AgentThread fresh = co_await m_requests.run(refreshKind, &CourseAgentAPI::thread, threadId);
        m_thread = std::move(fresh);
    } catch (const OperationCancelled &) {
        co_return;
    } catch (const std::exception &) {
        // A later progress event may ask again.
    }
    if (serial == m_refreshSerial)
        m_refreshPending = false;
    Q_EMIT changed();
}
