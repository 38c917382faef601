#pragma once

#include "RequestPattern.h"
#include "Wire.h"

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
    // The request waits at the gate of this name until the test releases it; then it is answered
    // as if it had just arrived (the planned answer, or the service's own as things stand then).
    std::optional<std::string> hold;
    // With a hold: the answer is the one due when the request arrived, and only its sending
    // waits, so a late answer can land after a change it does not know of.
    bool answerOnArrival = false;
    // The answer (planned, or the service's own) goes out with its whole length in the head, but
    // only its first `cutAt` bytes follow: then the connection closes, or with `stall` it stays
    // open and silent until the client gives up.
    std::optional<std::size_t> cutAt;
    bool stall = false;
    // With `drop`: the request is handled for real first (a save is stored), and only its answer
    // is lost. A resend of it is then answered for real, as a real service would. With `status`:
    // handled for real, then answered with the fault's status (a gateway's error after the work).
    bool handledFirst = false;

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
};

} // namespace studyservice
