#pragma once

#include "app/SleepClock.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// A clock that moves only when the test moves it. It records every sleep asked of it, so a test
// reads how long the stores meant to wait instead of waiting. An automatic clock ends each sleep by
// itself on the next turn of the event loop, moving on by its length: a run of reconnects then
// takes no real time. Its wall time starts at the instant it is given (the real time of its making
// when none is) and moves on with it.
class ManualSleepClock final : public SleepClock
{
public:
    explicit ManualSleepClock(bool automatic = false)
        : m_automatic(automatic)
    {}
    explicit ManualSleepClock(QDateTime start, bool automatic = false)
        : m_automatic(automatic)
        , m_start(std::move(start))
    {}

    QDateTime now() const override { return m_start.addMSecs(m_now.count()); }

    std::function<void()> schedule(std::chrono::milliseconds duration, std::function<void()> wake) override
    {
        m_asked.push_back(duration);
        const int id = m_nextId++;
        if (m_automatic)
            QTimer::singleShot(0, [this, life = std::weak_ptr<int>(m_life), id, duration] {
                if (life.lock() && m_pending.count(id))
                    advance(duration);
            });
        m_pending.emplace(id, Sleeper{m_now + duration, duration, std::move(wake)});
        return [this, id] { m_pending.erase(id); };
    }

    // Moves time on, waking each sleeper whose time has come, earliest first, each at its own time
    // (a sleep asked for by a wake counts from that wake).
    void advance(std::chrono::milliseconds span)
    {
        const std::chrono::milliseconds end = m_now + span;
        while (true) {
            auto due = m_pending.end();
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                if (it->second.wakeAt <= end && (due == m_pending.end() || it->second.wakeAt < due->second.wakeAt))
                    due = it;
            }
            if (due == m_pending.end())
                break;
            m_now = due->second.wakeAt;
            std::function<void()> wake = std::move(due->second.wake);
            m_pending.erase(due);
            wake();
        }
        m_now = end;
    }

    // The sleeps asked for so far, in order.
    const std::vector<std::chrono::milliseconds> &asked() const { return m_asked; }
    // The sleeps under way now, by length.
    std::vector<std::chrono::milliseconds> pending() const
    {
        std::vector<std::chrono::milliseconds> out;
        for (const auto &[id, sleeper] : m_pending)
            out.push_back(sleeper.duration);
        return out;
    }
    bool isSleeping() const { return !m_pending.empty(); }

private:
    struct Sleeper
    {
        std::chrono::milliseconds wakeAt;
        std::chrono::milliseconds duration;
        std::function<void()> wake;
    };

    bool m_automatic;
    QDateTime m_start = QDateTime::currentDateTimeUtc();
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // gone with the clock: its posted wakes then do nothing
    std::chrono::milliseconds m_now{0};
    int m_nextId = 1;
    std::map<int, Sleeper> m_pending;
    std::vector<std::chrono::milliseconds> m_asked;
};
