#pragma once

#include "RequestPattern.h"
#include "Wire.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace studyservice {

// One planned misbehaviour for requests that match a method and a path.
struct Fault
{
    RequestPattern pattern;
    std::optional<int> status; // none: only the delay applies, then the real answer follows
    std::optional<std::string> body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};
    int remaining = 1; // 0 or less: applies until the faults are cleared
    bool drop = false; // close the connection without any answer
    // With `drop`: the request is handled for real first (a save is stored), and only its answer
    // is lost. A resend of it is then answered for real, as a real service would.
    bool handledFirst = false;
    // Waits for the next release (or a clear of the faults) before anything else applies.
    bool held = false;

    // Reads the control API's description; a malformed one is a 422.
    static Fault fromJson(const Json &description, int defaultTimes);
    Json toJson() const;
    Reply reply() const;
    bool matches(const std::string &method, const std::string &path) const;
};

// What a fault is matched against.
struct RequestFacts
{
    std::string method;
    std::string rawPath;
    std::string decodedPath;
    // Method, target, headers and body together: equal for an HTTP stack's own resend of a request.
    std::string identity;
};

// The queue of planned faults. The first fault that matches a request answers it.
class FaultPlan
{
public:
    void add(Fault fault);
    // Consumes one use of the first matching fault. Both the raw and the decoded path are tried,
    // so a test may write either form.
    //
    // HTTP stacks quietly resend a request whose connection closed before any answer (Qt does so
    // twice). Such a resend arrives right after the drop and is the same request, so it is dropped
    // as well without using up the fault: one planned drop then reaches the client as one failure.
    std::optional<Fault> take(const RequestFacts &request);
    void clear();
    Json toJson() const;

    // Held requests: each waits for the first release after its ticket, taken as it arrives.
    int holdTicket() const { return m_releases.load(); }
    bool released(int ticket) const { return m_releases.load() > ticket; }
    void release() { ++m_releases; }

private:
    struct RecentDrop
    {
        std::string identity;
        Fault fault;
        std::chrono::steady_clock::time_point at;
    };

    mutable std::mutex m_mutex;
    std::deque<Fault> m_faults;
    std::vector<RecentDrop> m_recentDrops;
    std::atomic<int> m_releases{0};
};

} // namespace studyservice
