/*
 * Runs the home screen's waits on one reusable single-shot timer; each sleep replaces the pending
 * callback and restarts the timer.
 */
#include "features/home/HomeSleeper.h"

MonotonicSleeper::MonotonicSleeper()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The wake may start the next wait, which replaces m_wake.
        std::function<void()> wake = std::move(m_wake);
        m_wake = nullptr;
        if (wake)
            wake();
    });
}

void MonotonicSleeper::sleep(std::chrono::milliseconds interval, std::function<void()> wake)
{
    m_wake = std::move(wake);
    // Starting a running QTimer restarts it, so an earlier wait never fires.
    m_timer.start(interval);
}

void MonotonicSleeper::cancel()
{
    m_timer.stop();
    m_wake = nullptr;
}
