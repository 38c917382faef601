#pragma once

#include <QAnimationDriver>

#include <chrono>

// The clock of every Qt animation in the process while it exists. An animation started under
// it stays where it is until the test moves the clock on, so a test reads a spring midway or
// finished because it put it there, not because the machine happened to be fast or slow.
class AnimationClock : public QAnimationDriver
{
public:
    AnimationClock();
    ~AnimationClock() override;
    AnimationClock(const AnimationClock &) = delete;
    AnimationClock &operator=(const AnimationClock &) = delete;

    // Moves time on in frames of a display's refresh, delivering what each frame starts.
    void advanceBy(std::chrono::milliseconds span);
    // Long enough for any of the design's transitions to end.
    void settle() { advanceBy(std::chrono::seconds(5)); }

    qint64 elapsed() const override { return m_elapsed; }

protected:
    void start() override;

private:
    qint64 m_elapsed = 0;
};
