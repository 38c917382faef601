#include "features/community/CommunityMinuteTick.h"

#include "app/SleepClock.h"

CommunityMinuteTick::CommunityMinuteTick(SleepClock &clock, std::function<void()> tick)
    : m_clock(clock)
    , m_tick(std::move(tick))
{}

CommunityMinuteTick::~CommunityMinuteTick()
{
    stop();
}

void CommunityMinuteTick::start()
{
    if (!m_cancel)
        schedule();
}

void CommunityMinuteTick::stop()
{
    if (std::function<void()> cancel = std::exchange(m_cancel, {}))
        cancel();
}

void CommunityMinuteTick::schedule()
{
    m_cancel = m_clock.schedule(interval, [this] {
        // The wake has been spent: nothing is left to call off until the next one is asked for.
        m_cancel = {};
        schedule();
        m_tick();
    });
}
