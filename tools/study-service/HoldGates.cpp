/*
 * Keeps named gates in a map under one mutex, with one condition variable that wakes every waiter
 * on any change. A gate comes into being open the first time its name is used, so pass on a name
 * never closed returns at once. close shuts a gate, and release or releaseAll open gates. stop
 * ends every wait, making pass return false.
 */
#include "HoldGates.h"

#include <chrono>

namespace studyservice {

void HoldGates::close(const std::string &name)
{
    std::lock_guard lock(m_mutex);
    m_gates[name].open = false;
}

bool HoldGates::pass(const std::string &name, const std::function<bool()> &giveUp)
{
    std::unique_lock lock(m_mutex);
    // The waiting count is raised before blocking and shown by toJson, so a test can see that a
    // request has reached the gate.
    ++m_gates[name].waiting;
    m_changed.notify_all();
    const auto over = [&] { return m_stopping || m_gates[name].open; };
    while (!over()) {
        if (giveUp) {
            // giveUp is called with the mutex released, so a slow check does not block other
            // gates. If it says no, the loop waits at most 50 ms before asking again.
            lock.unlock();
            const bool gone = giveUp();
            lock.lock();
            if (gone)
                break;
            m_changed.wait_for(lock, std::chrono::milliseconds(50), over);
        } else {
            m_changed.wait(lock, over);
        }
    }
    --m_gates[name].waiting;
    // Only stopping gives false. An opened gate or a giveUp both return true, and in every case
    // the waiting count is lowered first.
    return !m_stopping;
}

void HoldGates::release(const std::string &name)
{
    {
        std::lock_guard lock(m_mutex);
        m_gates[name].open = true;
    }
    m_changed.notify_all();
}

void HoldGates::releaseAll()
{
    {
        std::lock_guard lock(m_mutex);
        for (auto &[name, gate] : m_gates)
            gate.open = true;
    }
    m_changed.notify_all();
}

void HoldGates::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
}

Json HoldGates::toJson() const
{
    std::lock_guard lock(m_mutex);
    Json gates = Json::object();
    for (const auto &[name, gate] : m_gates)
        gates[name] = Json{{"open", gate.open}, {"waiting", gate.waiting}};
    return gates;
}

} // namespace studyservice
