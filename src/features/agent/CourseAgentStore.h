#pragma once

#include "app/SleepClock.h"
#include "model/AgentRecords.h"
#include "model/CourseRecords.h"
#include "network/EventStream.h"
#include "network/RequestScope.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

// The model behind the conversation about one courseware: the courseware, its agent thread with
// the latest generation job, that job's run record and the busy and error state. It makes every
// service call of the conversation and reads the job's live events.
//
// No revision counter: every answer is applied when it arrives, except that a load drops its
// thread (and courseware) when an action replaced them after the load started: the action's copy
// is the newer one, whichever answer arrives last. A new load replaces a running one.
// Every call, stream read and pause runs through the store's request scope, so nothing resumes
// into a store that has gone; its stream closes with it.
class CourseAgentStore : public QObject
{
    Q_OBJECT

public:
    explicit CourseAgentStore(SleepClock &clock = SleepClock::monotonic(), QObject *parent = nullptr);
    ~CourseAgentStore() override;

    // Pause before the thread refresh that progress events ask for.
    static constexpr std::chrono::milliseconds refreshDebounce{350};
    // Connections in a row that may end without an event before the stream gives up, after the first.
    static constexpr int reconnectAttempts = 5;

    const std::optional<LogicalCourseware> &courseware() const { return m_courseware; }
    const std::optional<AgentThread> &thread() const { return m_thread; }
    const std::vector<AgentEvent> &events() const { return m_events; }
    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &streamError() const { return m_streamError; }
    int streamEpoch() const { return m_streamEpoch; }

    // The thread's latest job and whether it is still queued, running or being stopped.
    std::optional<QString> jobID() const;
    bool isRunning() const;

    // Fetches the courseware and its thread list together; applies both or neither.
    QCoro::Task<void> load(QString logicalCoursewareId);
    // The screen stopped waiting for the load: only the loading flag clears.
    void cancelLoad();

    QCoro::Task<void> createThread(QString mode);
    // False when nothing was sent or the service refused it.
    QCoro::Task<bool> send(QString message);
    QCoro::Task<void> cancel();
    QCoro::Task<void> retry();
    // The published lesson's id, when the service names one.
    QCoro::Task<std::optional<QString>> publish(QString jobId);

    // Reads the latest job's events until the job stops running, the thread gets another job, the
    // stream gives up (streamError) or the run is stopped. Starting it stops the run before.
    QCoro::Task<void> streamEvents();
    // Ends the running read of the events (its connection closes) or its pause, quietly.
    void stopStreaming();
    // The run record's reconnect: a new run, with the error cleared.
    void restartStream();

Q_SIGNALS:
    void changed();

private:
    enum class Connection { Cancelled, Ended };

    // Reads one connection into the run record; the failure it ended with, if any, in `failure`.
    QCoro::Task<Connection> readConnection(QString jobId, int *attempt, std::exception_ptr *failure);
    void receive(const AgentEvent &event);
    void scheduleRefresh();
    QCoro::Task<void> refreshAfterPause(QString threadId, int serial);
    void forgetPendingRefresh();
    // Reads the thread again after an action, through the action's own kind; throws as the call.
    QCoro::Task<void> refetchThread(QString kind);
    void fail(const std::exception &error);
    void setSubmitting(bool on);

    SleepClock &m_clock;
    std::optional<LogicalCourseware> m_courseware;
    std::optional<AgentThread> m_thread;
    std::vector<AgentEvent> m_events;
    bool m_loading = false;
    bool m_submitting = false;
    std::optional<QString> m_error;
    std::optional<QString> m_streamError;
    int m_streamEpoch = 0;
    // How often an action replaced the thread and the courseware; a load compares them with their
    // values at its start.
    int m_actionThreads = 0;
    int m_actionCoursewares = 0;
    // A debounced refresh is pending or in flight; the serial tells a forgotten one from the next.
    bool m_refreshPending = false;
    int m_refreshSerial = 0;
    EventStream<AgentEvent> m_stream;
    RequestScope m_requests; // last: aborts every call, read and pause first when the store goes
};
