#pragma once

#include <chrono>
#include <functional>

class SleepClock;

// Calls `tick` once a minute on `clock` between start() and stop(), so relative times ("3 分钟前")
// move on while a screen is shown and cost nothing while it is hidden. A tick only asks the
// screen to write the texts whose minute changed.
class CommunityMinuteTick
{
public:
    static constexpr std::chrono::minutes interval{1};

    CommunityMinuteTick(SleepClock &clock, std::function<void()> tick);
    ~CommunityMinuteTick();
    CommunityMinuteTick(const CommunityMinuteTick &) = delete;
    CommunityMinuteTick &operator=(const CommunityMinuteTick &) = delete;

    // Starting again while running changes nothing.
    void start();
    void stop();
    bool isRunning() const { return bool(m_cancel); }

private:
    void schedule();

    SleepClock &m_clock;
    std::function<void()> m_tick;
    std::function<void()> m_cancel;
};
