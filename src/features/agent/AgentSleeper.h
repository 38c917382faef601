#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// The pauses of the generation workspace (the debounce of the thread refresh, the wait before a
// reconnect) go through a sleeper so that tests can run them on a clock of their own. A sleeper
// must end with OperationCancelled as soon as the cancel token current at its call is cancelled:
// the store starts its pauses through its request scope, which aborts them that way.
using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

// The application's sleeper: a precise timer, which Qt runs on the monotonic clock.
QCoro::Task<void> monotonicSleep(std::chrono::milliseconds duration);

// One pause, ended by whoever holds the gate (a timer, a test's clock) or by cancelling the token
// that was current when the gate was made. Opening resumes the waiter from the event loop; a
// cancel resumes it at once, as an aborted reply does, so a store that goes leaves no pause behind.
class PauseGate : public std::enable_shared_from_this<PauseGate>
{
public:
    static std::shared_ptr<PauseGate> create();
    ~PauseGate();
    PauseGate(const PauseGate &) = delete;
    PauseGate &operator=(const PauseGate &) = delete;

    void open();
    bool isPending() const { return m_state == State::Pending; }

    // Ends when the gate opens; throws OperationCancelled when the token was cancelled first.
    static QCoro::Task<void> wait(std::shared_ptr<PauseGate> gate);

private:
    enum class State { Pending, Opened, Cancelled };

    struct Waiter
    {
        PauseGate *gate;
        bool await_ready() const { return gate->m_state != State::Pending; }
        void await_suspend(std::coroutine_handle<> handle) { gate->m_waiter = handle; }
        void await_resume() const {}
    };

    PauseGate() = default;
    void cancelled();

    State m_state = State::Pending;
    std::coroutine_handle<> m_waiter;
    std::function<void()> m_forget; // removes the cancel action from the token
};
