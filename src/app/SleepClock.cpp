/*
 * Implements sleeps as coroutine awaits that resume exactly once, either from the clock's wake
 * callback or from the current call's cancellation, whichever comes first. A shared SleepState
 * carries the handle and the done flag that both callbacks check, and each callback holds it only
 * weakly. The process clock schedules its wakes through one-shot precise QTimers.
 */
#include "app/SleepClock.h"

#include "network/CancelToken.h"
#include "support/ErrorText.h"

#include <QTimer>

#include <coroutine>
#include <memory>

namespace {

class MonotonicClock final : public SleepClock
{
public:
    std::function<void()> schedule(std::chrono::milliseconds duration, std::function<void()> wake) override
    {
        auto *timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, wake = std::move(wake)] {
            timer->deleteLater();
            wake();
        });
        timer->start(duration);
        // The QPointer goes null once the timer has fired and deleted itself, so a later call-off
        // deletes nothing.
        QPointer<QTimer> guard(timer);
        return [guard] {
            // Never called from the timer's own signal, so it can go at once.
            delete guard.data();
        };
    }
};

// One sleep: resumed once, by whichever comes first of its time and its call's cancellation.
struct SleepState
{
    std::coroutine_handle<> handle;
    // Set by the first callback to run, so the second one returns without resuming the coroutine
    // again.
    bool done = false;
    CancelToken token;
    int cancelId = 0;
    std::function<void()> callOff;
};

struct SleepAwaiter
{
    SleepClock *clock;
    std::chrono::milliseconds duration;
    std::shared_ptr<SleepState> state;

    // An already-cancelled call never suspends, so sleep() throws at once.
    bool await_ready() const noexcept { return state->token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        state->handle = handle;
        const std::weak_ptr<SleepState> weak = state;
        state->callOff = clock->schedule(duration, [weak] {
            const auto s = weak.lock();
            if (!s || s->done)
                return;
            s->done = true;
            // The cancellation callback is removed so it cannot act on a sleep that has already
            // ended.
            s->token.removeOnCancel(s->cancelId);
            s->handle.resume();
        });
        state->cancelId = state->token.onCancel([weak] {
            const auto s = weak.lock();
            if (!s || s->done)
                return;
            s->done = true;
            if (s->callOff)
                s->callOff();
            s->handle.resume();
        });
    }

    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> SleepClock::sleep(std::chrono::milliseconds duration)
{
    auto state = std::make_shared<SleepState>();
    state->token = CancelToken::current();
    SleepAwaiter awaiter{this, duration, state};
    co_await awaiter;
    // Cancellation resumes the coroutine just as the timer does; the token tells the two apart,
    // and a cancelled sleep ends by throwing.
    if (state->token.isCancelled())
        throw OperationCancelled();
}

QDateTime SleepClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

SleepClock &SleepClock::monotonic()
{
    static MonotonicClock clock;
    return clock;
}
