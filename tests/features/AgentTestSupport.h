#pragma once

#include "features/agent/AgentSleeper.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <vector>

// A sleeper whose pauses last until the test opens them, so a screen's reconnects and debounced
// refreshes happen only when a test lets them.
class HeldSleeper
{
public:
    Sleeper sleeper()
    {
        return [this](std::chrono::milliseconds) { return hold(); };
    }

    int held() const
    {
        int count = 0;
        for (const auto &gate : m_gates)
            count += gate->isPending();
        return count;
    }

    void openAll()
    {
        for (const auto &gate : m_gates)
            gate->open();
    }

private:
    QCoro::Task<void> hold()
    {
        const std::shared_ptr<PauseGate> gate = PauseGate::create();
        m_gates.push_back(gate);
        co_await PauseGate::wait(gate);
    }

    std::vector<std::shared_ptr<PauseGate>> m_gates;
};
