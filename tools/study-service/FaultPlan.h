#pragma once

#include "RequestPattern.h"
#include "Wire.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
    // The answer (planned, or the service's own) goes out with its whole length in the head, but
    // only its first `cutAt` bytes follow: then the connection closes, or with `stall` it stays
    // open and silent until the client gives up.
    std::optional<std::size_t> cutAt;
    bool stall = false;
    // The request waits until the test releases it (POST /_control/release), then is answered.
    bool hold = false;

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
    // Releases every held request; clear() does too.
    void clear();
    Json toJson() const;

    // Blocks a held request until release() or clear(), or until `giveUp` (asked every 50 ms)
    // says the wait is over.
    void waitForRelease(const std::function<bool()> &giveUp);
    void release();

private:
    struct RecentDrop
    {
        std::string identity;
        Fault fault;
        std::chrono::steady_clock::time_point at;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::uint64_t m_releases = 0;
    std::deque<Fault> m_faults;
    std::vector<RecentDrop> m_recentDrops;
};

} // namespace studyservice
