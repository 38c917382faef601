/*
 * Implements the pause gate and the application's sleeper on top of it. A gate registers a cancel
 * action on the token current at its creation and removes it when destroyed. Opening and
 * cancelling each move the gate out of Pending once, and whichever comes first wins. The awaiting
 * coroutine parks its handle in the gate; opening resumes it through the event loop, while
 * cancelling resumes it at once. The sleeper ties a single-shot precise timer to a gate and awaits
 * it.
 */
#include "features/agent/AgentSleeper.h"

#include "network/CancelToken.h"
#include "support/ErrorText.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <utility>

std::shared_ptr<PauseGate> PauseGate::create()
{
    std::shared_ptr<PauseGate> gate(new PauseGate());
    CancelToken token = CancelToken::current();
    const std::weak_ptr<PauseGate> weak = gate;
    // The cancel action holds only a weak reference, so a token that outlives the gate finds
    // nothing to cancel.
    const int id = token.onCancel([weak] {
        if (const auto open = weak.lock())
            open->cancelled();
    });
    // Only a nonzero id is recorded for removal, so the destructor has something to undo only when
    // an action was registered.
    if (id != 0)
        gate->m_forget = [token, id]() mutable { token.removeOnCancel(id); };
    return gate;
}

PauseGate::~PauseGate()
{
    if (m_forget)
        m_forget();
}

void PauseGate::open()
{
    if (m_state != State::Pending)
        return;
    m_state = State::Opened;
    if (!m_waiter)
        return;
    // With no application object there is no event loop to queue on, so the waiter resumes inline.
    if (!QCoreApplication::instance()) {
        std::exchange(m_waiter, {}).resume();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = shared_from_this()] {
            if (const auto waiter = std::exchange(self->m_waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

void PauseGate::cancelled()
{
    if (m_state != State::Pending)
        return;
    m_state = State::Cancelled;
    if (const auto waiter = std::exchange(m_waiter, {})) {
        const auto self = shared_from_this(); // the waiter's frame holds the last reference
        waiter.resume();
    }
}

QCoro::Task<void> PauseGate::wait(std::shared_ptr<PauseGate> gate)
{
    Waiter waiter{gate.get()};
    co_await waiter;
    if (gate->m_state == State::Cancelled)
        throw OperationCancelled();
}

QCoro::Task<void> monotonicSleep(std::chrono::milliseconds duration)
{
    const std::shared_ptr<PauseGate> gate = PauseGate::create();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    const std::weak_ptr<PauseGate> weak = gate;
    // The timer is the connection's context, so the connection ends with the timer when the
    // coroutine's frame goes.
    QObject::connect(&timer, &QTimer::timeout, &timer, [weak] {
        if (const auto open = weak.lock())
            open->open();
    });
    timer.start(duration);
    co_await PauseGate::wait(gate);
}
