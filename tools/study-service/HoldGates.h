#pragma once

#include "Wire.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace studyservice {

// Named gates that held answers wait at until a test opens them. A held request gets its answer
// as the service sees things when it arrives; only the sending of that answer waits, so a test can
// let a late answer land after a change that the answer does not know of.
class HoldGates
{
public:
    // Shuts the gate `name` (a fault that holds under that name was planned).
    void close(const std::string &name);
    // Waits while the gate `name` is shut, or until `giveUp` (asked every 50 ms) says the wait is
    // over; false when the service stops meanwhile.
    bool pass(const std::string &name, const std::function<bool()> &giveUp = {});
    // Opens the gate: every request held there goes on, and later ones pass at once.
    void release(const std::string &name);
    // Opens every gate (a reset): no request stays held.
    void releaseAll();
    void stop();
    // {name: {"open": bool, "waiting": n}}
    Json toJson() const;

private:
    struct Gate
    {
        bool open = true;
        int waiting = 0;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Gate> m_gates;
    bool m_stopping = false;
};

} // namespace studyservice
