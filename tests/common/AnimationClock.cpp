#include "common/AnimationClock.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace {

// Animations join the running ones through queued calls; deliver those before and after a frame.
void deliverQueuedStarts()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace

AnimationClock::AnimationClock()
{
    install();
}

AnimationClock::~AnimationClock()
{
    uninstall();
}

void AnimationClock::start()
{
    // Qt measures each run of the driver from the time it starts.
    m_elapsed = 0;
    QAnimationDriver::start();
}

void AnimationClock::advanceBy(std::chrono::milliseconds span)
{
    constexpr qint64 frameMs = 16;
    qint64 left = span.count();
    deliverQueuedStarts();
    while (left > 0) {
        const qint64 step = std::min(frameMs, left);
        left -= step;
        m_elapsed += step;
        if (isRunning())
            advanceAnimation();
        deliverQueuedStarts();
    }
}
