#pragma once

#include "RequestPattern.h"
#include "Wire.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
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
    int remaining = 1;               // 0 or less: applies until the faults are cleared
    bool drop = false;               // close the connection without any answer
    std::optional<std::string> hold; // the answer waits until this hold is released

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
    // Clears the faults and releases every hold.
    void clear();
    Json toJson() const;

    // Holds: a request whose fault names a hold waits in awaitRelease() until release() names it
    // (a release opens the hold for later requests as well, until the faults are cleared), so a
    // test decides which answer comes first without timing anything. false: the service stops.
    bool awaitRelease(const std::string &hold);
    void release(const std::string &hold);
    void stop();
    // {hold: {"waiting": n, "released": bool}} for every hold named so far.
    Json holdsJson() const;

private:
    struct Hold
    {
        int waiting = 0;
        bool released = false;
        bool cleared = false; // gone with the faults once its last request has left
    };

    struct RecentDrop
    {
        std::string identity;
        Fault fault;
        std::chrono::steady_clock::time_point at;
    };

    mutable std::mutex m_mutex;
    std::deque<Fault> m_faults;
    std::vector<RecentDrop> m_recentDrops;
    std::map<std::string, Hold> m_holds;
    std::condition_variable m_holdChanged;
    bool m_stopping = false;
};

} // namespace studyservice
