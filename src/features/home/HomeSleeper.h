#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Where the home screen's reload loop waits between loads. The application waits on the
// monotonic clock; tests put a virtual clock here and move it themselves.
class HomeSleeper
{
public:
    virtual ~HomeSleeper() = default;

    // Calls `wake` once, `interval` from now; replaces a wait that has not ended.
    virtual void sleep(std::chrono::milliseconds interval, std::function<void()> wake) = 0;
    // Ends the wait without calling its `wake`.
    virtual void cancel() = 0;
};

// Waits with a precise single-shot QTimer, which Qt runs on the monotonic clock: a change of the
// wall clock neither shortens nor stretches a wait.
class MonotonicSleeper : public HomeSleeper
{
public:
    MonotonicSleeper();

    void sleep(std::chrono::milliseconds interval, std::function<void()> wake) override;
    void cancel() override;

private:
    QTimer m_timer;
    std::function<void()> m_wake;
};
