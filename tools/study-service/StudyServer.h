#pragma once

#include "AccountRoutes.h"
#include "AgentRoutes.h"
#include "AuthRoutes.h"
#include "CommunityRoutes.h"
#include "ControlApi.h"
#include "CourseRoutes.h"
#include "DashboardRoutes.h"
#include "FaultPlan.h"
#include "HoldGates.h"
#include "LibraryRoutes.h"
#include "MessageRoutes.h"
#include "MoodleRoutes.h"
#include "RequestLog.h"
#include "Router.h"
#include "ScriptedStreams.h"
#include "ServiceOptions.h"
#include "StreamRegistry.h"
#include "StudyState.h"
#include "TokenRegistry.h"
#include "UploadRoutes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <mutex>

namespace studyservice {

// The HTTP side: takes every request, logs and applies planned faults for the service paths,
// checks bearer tokens, and hands the rest to the routers.
class StudyServer
{
public:
    explicit StudyServer(ServiceOptions options);

    // Binds the listening socket; returns the port, or -1 when the address is taken or invalid.
    // Connections are queued from here on, before run() starts answering them.
    int bind();
    // Answers requests until stop(); false when the server could not run.
    bool run();
    // Safe to call from any thread, more than once, and before, during or after run().
    void stop();

private:
    void handle(const httplib::Request &request, httplib::Response &response);
    // Logs the request and applies planned faults before the real answer.
    void handleLogged(const httplib::Request &request, const std::string &rawPath, const std::string &query,
                      httplib::Response &response, const std::function<Reply()> &realAnswer);
    Reply dispatch(const Router &router, const std::string &relativePath, const httplib::Request &request);
    std::optional<SignedInCaller> caller(const httplib::Request &request) const;
    // Sleeps for a planned delay; false when the server is stopping meanwhile.
    bool pause(std::chrono::milliseconds delay);

    void respond(const Reply &reply, const httplib::Request &request, httplib::Response &response);
    // Sends the head of `reply` and only `cutAt` bytes of its body (see Fault::cutAt).
    void respondCut(const Reply &reply, std::size_t cutAt, bool stall, const httplib::Request &request,
                    httplib::Response &response);
    void writeStream(const Reply &reply, const httplib::Request &request, httplib::Response &response);
    static bool peerClosed(int socket);
    static int connectionSocket(const std::string &peerAddress, int peerPort, int localPort);
    static void forEachConnection(
        const std::function<void(int fd, const std::string &peerAddress, int peerPort, int localPort)> &visit);
    static bool dropConnection(const httplib::Request &request);
    // Shuts down the accepted connections that `wanted` picks by their ends; returns how many.
    static int
    shutDownConnections(const std::function<bool(const std::string &peerAddress, int peerPort, int localPort)> &wanted);

    ServiceOptions m_options;
    StudyState m_state;
    TokenRegistry m_tokens;
    FaultPlan m_faults;
    HoldGates m_holds;
    RequestLog m_log;
    AuthRoutes m_auth;
    ScriptedStreams m_scripted;
    StreamRegistry m_streams;
    AccountRoutes m_account;
    UploadRoutes m_uploads;
    CourseRoutes m_courses;
    AgentRoutes m_agent;
    LibraryRoutes m_library;
    CommunityRoutes m_community;
    MessageRoutes m_messages;
    MoodleRoutes m_moodle;
    DashboardRoutes m_dashboard;
    ControlApi m_control;
    Router m_serviceRouter;
    Router m_controlRouter;
    httplib::Server m_http;

    std::mutex m_stopMutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    bool m_runStarted = false; // guarded by m_stopMutex, like m_stopping
    std::atomic<bool> m_runEnded{false};
    std::atomic<int> m_port{0};
};

} // namespace studyservice
