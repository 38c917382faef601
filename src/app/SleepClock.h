#pragma once

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

// The clock every timed wait of the screens sleeps on: reload loops, generation polls, debounces
// and reconnect pauses; and the one a screen reads the time from when it writes about time ("3
// 小时前", today's timeline). The application sleeps on the monotonic clock and reads the system
// clock; tests hand the stores and screens a clock of their own that moves only when told, so no
// test waits for real seconds or depends on the day it runs.
//
// A sleep belongs to the call that starts it: started inside a RequestScope call, it ends early
// when that call is cancelled or superseded (or its owner goes), and the scope then reports the
// cancellation as for any request. A sleep is never left suspended.
class SleepClock
{
public:
    virtual ~SleepClock() = default;

    // Suspends for `duration`, or until the call it belongs to is cancelled.
    QCoro::Task<void> sleep(std::chrono::milliseconds duration);

    // The wall-clock time now, in UTC.
    virtual QDateTime now() const;

    // The process's clock: Qt's precise timers, which run on the monotonic clock, and the
    // system's time.
    static SleepClock &monotonic();

    // Calls `wake` once, after `duration`; the returned function (called at most once, never from
    // inside `wake`) calls it off.
    virtual std::function<void()> schedule(std::chrono::milliseconds duration, std::function<void()> wake) = 0;
};
