/*
 * Runs the loopback HTTP test service, where every request reaches handle. /api/v1/ paths go
 * through the request log, fault injection, scripted replies and the service router; /_objects/
 * paths go through the log and faults to the upload store; /_control/ paths go straight to the
 * control router. The library keeps its sockets to itself, so connections are found by scanning
 * the process's own descriptors and matching both ends' addresses. Drops, cut bodies, stalls, held
 * requests, streams and the final shutdown all reach their connections that way. bind must succeed
 * before run, and stop may come from another thread at any time.
 */
#include "StudyServer.h"

#include "SeedData.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace studyservice {

namespace {

constexpr std::string_view kServicePrefix = "/api/v1/";
constexpr std::string_view kControlPrefix = "/_control/";
constexpr std::string_view kObjectPrefix = "/_objects/";

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// httplib adds the connection's addresses to the request headers; they were never sent.
bool isConnectionPseudoHeader(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Gives the numeric text and host-order port of an IPv4 or IPv6 address. Any other family yields
// nothing, and forEachConnection then skips that descriptor.
std::optional<std::pair<std::string, int>> numericAddress(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        return std::make_pair(std::string(text), static_cast<int>(ntohs(v4.sin_port)));
    }
    if (address.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        return std::make_pair(std::string(text), static_cast<int>(ntohs(v6.sin6_port)));
    }
    return std::nullopt;
}

} // namespace

StudyServer::StudyServer(ServiceOptions options)
    : m_options(std::move(options))
    , m_tokens(m_options.accessLifetime)
    , m_auth(m_state, m_tokens, m_options)
    , m_account(m_state)
    , m_uploads(m_state)
    , m_courses(m_state)
    , m_agent(m_state)
    , m_library(m_state)
    , m_community(m_state)
    , m_messages(m_state)
    , m_moodle(m_state)
    , m_dashboard(m_state)
    , m_control(m_state, m_tokens, m_faults, m_holds, m_log, m_scripted, m_streams)
{
    m_auth.registerRoutes(m_serviceRouter);
    m_account.registerRoutes(m_serviceRouter);
    m_uploads.registerRoutes(m_serviceRouter);
    m_courses.registerRoutes(m_serviceRouter);
    m_agent.registerRoutes(m_serviceRouter);
    m_library.registerRoutes(m_serviceRouter);
    m_community.registerRoutes(m_serviceRouter);
    m_messages.registerRoutes(m_serviceRouter);
    m_moodle.registerRoutes(m_serviceRouter);
    m_dashboard.registerRoutes(m_serviceRouter);
    m_control.registerRoutes(m_controlRouter);
    m_control.reset();

    const int threads = m_options.threads;
    // Each server gets a pool of exactly the configured worker count. A delayed, held, stalled or
    // streaming request keeps its worker busy throughout, so this bounds how many can be in that
    // state at once.
    m_http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    // Only SO_REUSEADDR: the library's default would also allow a second service on the same port,
    // which would quietly split the requests of a test between two processes.
    m_http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    m_http.set_keep_alive_max_count(100);

    auto handler = [this](const httplib::Request &request, httplib::Response &response) { handle(request, response); };
    // The library would wait for the connection to close to read a body that has no length, which
    // stalls every POST or DELETE that carries no body at all; such a request has an empty body.
    auto withBody = [this](const httplib::Request &request, httplib::Response &response,
                           const httplib::ContentReader &reader) {
        httplib::Request complete = request;
        complete.body.clear();
        const bool chunked =
            asciiLower(request.get_header_value("Transfer-Encoding")).find("chunked") != std::string::npos;
        if (request.has_header("Content-Length") || chunked) {
            const bool read = reader([&complete](const char *data, std::size_t length) {
                complete.body.append(data, length);
                return true;
            });
            // When the reader reports failure the answer is 400 and handle is never called, so
            // such a request is neither logged nor matched against faults.
            if (!read) {
                respond(Reply::error(400, kInvalidRequest), request, response);
                return;
            }
        }
        handle(complete, response);
    };
    // The pattern matches any characters including newlines, so every path of these methods lands
    // in handle, and all real routing happens in this service's own routers.
    const std::string everything = "[\\s\\S]*";
    m_http.Get(everything, handler);
    m_http.Options(everything, handler);
    m_http.Post(everything, withBody);
    m_http.Put(everything, withBody);
    m_http.Patch(everything, withBody);
    m_http.Delete(everything, withBody);
}

// Returns the bound port or -1. With port 0 the library picks a free port and reports it;
// otherwise a successful bind confirms the requested one.
int StudyServer::bind()
{
    int port = -1;
    if (m_options.port == 0)
        port = m_http.bind_to_any_port(m_options.host);
    else if (m_http.bind_to_port(m_options.host, m_options.port))
        port = m_options.port;
    if (port <= 0)
        return -1;
    m_port = port;
    const bool ipv6 = m_options.host.find(':') != std::string::npos;
    std::lock_guard lock(m_state.mutex);
    m_state.publicBaseUrl =
        "http://" + (ipv6 ? "[" + m_options.host + "]" : m_options.host) + ":" + std::to_string(port);
    // The seeded media links name the service's address, which is known only now.
    SeedData::seed(m_state, std::chrono::system_clock::now());
    return port;
}

// A stop that arrived first wins, and run returns true without listening. m_runStarted is set
// under the same mutex, which tells stop whether it must wait for the accept loop and stop the
// library.
bool StudyServer::run()
{
    {
        std::lock_guard lock(m_stopMutex);
        if (m_stopping)
            return true;
        m_runStarted = true;
    }
    const bool ran = m_http.listen_after_bind();
    // Set once listening ends, including when listen_after_bind fails at once, so the wait loop in
    // stop cannot spin forever on a server that will never be running.
    m_runEnded = true;
    return ran;
}

void StudyServer::stop()
{
    bool started = false;
    {
        std::lock_guard lock(m_stopMutex);
        if (m_stopping)
            return;
        m_stopping = true;
        started = m_runStarted;
    }
    // Wakes every pause() in progress, which then returns false, so fault delays, stalls and
    // stream waits end promptly.
    m_stopped.notify_all();
    m_holds.stop();
    if (started) {
        // The library ignores a stop that comes before its accept loop is up, and must not be stopped twice.
        while (!m_http.is_running() && !m_runEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_http.stop();
    }
    // Idle keep-alive connections would hold the worker threads, and so the exit, for seconds.
    const int port = m_port;
    if (port > 0)
        shutDownConnections([port](const std::string &, int, int localPort) { return localPort == port; });
}

// Sleeps up to delay and reports whether it ran out undisturbed. It returns true after the full
// delay and false as soon as stop is called. If stop already happened it returns false at once,
// since the predicate is checked before waiting.
bool StudyServer::pause(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_stopMutex);
    return !m_stopped.wait_for(lock, delay, [this] { return m_stopping; });
}

void StudyServer::handle(const httplib::Request &request, httplib::Response &response)
{
    // The path and query come from the target as sent: "/api/v1/a?x=1?y" gives path "/api/v1/a"
    // and query "x=1?y".
    const auto question = request.target.find('?');
    const std::string rawPath = request.target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : request.target.substr(question + 1);

    // Both "/api/v1" and "/api/v1/" give an empty relative path, and "/api/v1/courses/7" gives
    // "courses/7". A scripted reply for the request is returned instead of the router's answer.
    if (startsWith(rawPath, kServicePrefix) || rawPath == "/api/v1") {
        handleLogged(request, rawPath, query, response, [&] {
            if (auto scripted = m_scripted.take(request.method, rawPath, request.path))
                return *scripted;
            const std::string relative =
                rawPath.size() > kServicePrefix.size() ? rawPath.substr(kServicePrefix.size()) : "";
            return dispatch(m_serviceRouter, relative, request);
        });
    } else if (startsWith(rawPath, kObjectPrefix)) {
        handleLogged(request, rawPath, query, response,
                     [&] { return m_uploads.objectStore(request, rawPath.substr(kObjectPrefix.size())); });
    } else if (startsWith(rawPath, kControlPrefix)) {
        // Control requests skip the log, faults and scripted replies, so whatever a test injected
        // never affects its own control calls.
        respond(dispatch(m_controlRouter, rawPath.substr(kControlPrefix.size()), request), request, response);
    } else {
        respond(Reply::error(404, "not_found"), request, response);
    }
}

void StudyServer::handleLogged(const httplib::Request &request, const std::string &rawPath, const std::string &query,
                               httplib::Response &response, const std::function<Reply()> &realAnswer)
{
    // The entry is logged before any fault applies, so a request that is then dropped, held or cut
    // still appears in the log.
    LoggedRequest entry{request.method, rawPath, query, {}, request.body};
    // identity renders the request as text, and this text is what m_faults.take receives. It has
    // the method and target line, each forwarded header lowercased as "name: value", a blank line,
    // then the body.
    RequestFacts facts{request.method, rawPath, request.path, request.method + ' ' + request.target + '\n'};
    for (const auto &[name, value] : request.headers) {
        if (isConnectionPseudoHeader(name))
            continue;
        entry.headers.emplace_back(asciiLower(name), value);
        facts.identity += asciiLower(name) + ": " + value + '\n';
    }
    facts.identity += '\n' + request.body;
    m_log.append(std::move(entry));

    // At most one fault is taken per request. Its parts apply in this order: delay, a hold before
    // handling, real handling if handledFirst, drop, a hold after the answer is computed, a cut
    // body, then a replacement status. For example, a 200 ms delay with status 502 waits, never
    // runs the handler, and sends the fault's reply.
    if (auto fault = m_faults.take(facts)) {
        // A held request whose client went away waits no longer: nobody reads its answer, and a
        // test that ends a call must not leave the service's worker blocked.
        const int socket =
            fault->hold ? connectionSocket(request.remote_addr, request.remote_port, request.local_port) : -1;
        const auto clientGone = [socket] { return socket >= 0 && peerClosed(socket); };
        if (fault->delay.count() > 0 && !pause(fault->delay)) {
            respond(Reply::error(503, "service_stopping"), request, response);
            return;
        }
        if (fault->hold && !fault->answerOnArrival && !m_holds.pass(*fault->hold, clientGone)) {
            respond(Reply::error(503, "service_stopping"), request, response);
            return;
        }
        // The work is done (a save is stored) and only its answer is lost, or a gateway's error
        // goes out in its place.
        if (fault->handledFirst)
            realAnswer();
        // Without handledFirst a dropped request is never handled. Nothing is put in response,
        // because the shut-down connection makes the library's answer fail.
        if (fault->drop) {
            if (!dropConnection(request)) {
                std::cerr << "study-service: could not find the connection to drop for " << rawPath << "\n";
                respond(Reply::error(500, "drop_failed"), request, response);
            }
            return;
        }
        if (fault->hold && fault->answerOnArrival) {
            // The answer is the one due now; only its sending waits for the test.
            const Reply held = fault->status ? fault->reply() : realAnswer();
            if (!m_holds.pass(*fault->hold, clientGone)) {
                respond(Reply::error(503, "service_stopping"), request, response);
                return;
            }
            respond(held, request, response);
            return;
        }
        if (fault->cutAt) {
            respondCut(fault->status ? fault->reply() : realAnswer(), *fault->cutAt, fault->stall, request, response);
            return;
        }
        if (fault->status) {
            respond(fault->reply(), request, response);
            return;
        }
    }
    respond(realAnswer(), request, response);
}

void StudyServer::respondCut(const Reply &reply, std::size_t cutAt, bool stall, const httplib::Request &request,
                             httplib::Response &response)
{
    response.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        response.set_header(name, value);
    // The head promises the whole body; the body stops short of it.
    auto body = std::make_shared<std::string>(reply.body);
    const std::string peerAddress = request.remote_addr;
    const int peerPort = request.remote_port;
    const int localPort = request.local_port;
    const std::string contentType = reply.contentType.empty() ? "application/octet-stream" : reply.contentType;
    // The declared length is max(body size, cutAt + 1), so at least one promised byte never
    // arrives. A 100-byte body cut at 40 declares 100 and sends 40, and a 10-byte body cut at 40
    // declares 41 and sends 10.
    response.set_content_provider(std::max(body->size(), cutAt + 1), contentType,
                                  [this, body, cutAt, stall, peerAddress, peerPort,
                                   localPort](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                      const std::size_t sent = std::min(cutAt, body->size());
                                      // Bytes go out only on the first call. With cutAt 0 or an
                                      // empty body nothing is written before the connection ends.
                                      if (offset == 0 && sent > 0 && !sink.write(body->data(), sent))
                                          return false;
                                      const auto sameConnection = [&](const std::string &address, int port, int local) {
                                          return port == peerPort && local == localPort && address == peerAddress;
                                      };
                                      // A stall keeps the short body on an open connection until
                                      // the client closes it or the service stops, checking every
                                      // 50 ms. If the socket is not found, there is no wait.
                                      if (stall) {
                                          const int socket = connectionSocket(peerAddress, peerPort, localPort);
                                          while (socket >= 0 && !peerClosed(socket) &&
                                                 pause(std::chrono::milliseconds(50))) {
                                          }
                                      }
                                      // Shutting the connection down and returning false ends the
                                      // body short of its declared length.
                                      shutDownConnections(sameConnection);
                                      return false;
                                  });
}

// A path the router knows under another method answers 405, and an unknown path 404. SignedIn
// routes get the caller's user and session ids, or a 401 with a Bearer challenge when no token is
// accepted.
Reply StudyServer::dispatch(const Router &router, const std::string &relativePath, const httplib::Request &request)
{
    const Router::Match match = router.find(request.method, relativePath);
    if (!match.route)
        return match.pathKnown ? Reply::error(405, "method_not_allowed") : Reply::error(404, "not_found");

    RouteCall call{request, match.params, {}, {}};
    if (match.route->access == Access::SignedIn) {
        const auto signedIn = caller(request);
        if (!signedIn) {
            Reply reply = Reply::error(401, "session_expired");
            reply.headers.emplace_back("WWW-Authenticate", "Bearer");
            return reply;
        }
        call.userId = signedIn->userId;
        call.sessionId = signedIn->sessionId;
    }
    // A ServiceError becomes its own status and detail, again with the challenge on 401. Any other
    // exception goes to stderr and is answered as a bare 500, so its message never reaches the
    // client.
    try {
        return match.route->handler(call);
    } catch (const ServiceError &error) {
        Reply reply = Reply::error(error.status(), error.detail());
        if (error.status() == 401)
            reply.headers.emplace_back("WWW-Authenticate", "Bearer");
        return reply;
    } catch (const std::exception &error) {
        std::cerr << "study-service: " << request.method << " " << relativePath << " failed: " << error.what() << "\n";
        return Reply::error(500, "internal_error");
    }
}

std::optional<SignedInCaller> StudyServer::caller(const httplib::Request &request) const
{
    const std::string header = trimmed(request.get_header_value("Authorization"));
    constexpr std::string_view scheme = "bearer ";
    // The scheme compares case-insensitively and needs something after it: "bearer abc" yields
    // token "abc", while "Bearer" alone or "Basic xyz" yields nothing.
    if (header.size() <= scheme.size() || asciiLower(header.substr(0, scheme.size())) != scheme)
        return std::nullopt;
    const std::string token = trimmed(std::string_view(header).substr(scheme.size()));
    if (token.empty())
        return std::nullopt;
    return m_tokens.authenticate(token);
}

void StudyServer::respond(const Reply &reply, const httplib::Request &request, httplib::Response &response)
{
    response.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        response.set_header(name, value);
    // A streaming reply goes to writeStream. Otherwise a content type sets both body and
    // Content-Type, and without one the body is sent with no content type set here.
    if (reply.stream) {
        writeStream(reply, request, response);
        return;
    }
    if (!reply.contentType.empty())
        response.set_content(reply.body, reply.contentType.c_str());
    else
        response.body = reply.body;
}

void StudyServer::writeStream(const Reply &reply, const httplib::Request &request, httplib::Response &response)
{
    struct Progress
    {
        std::shared_ptr<const std::vector<StreamChunk>> chunks;
        std::size_t next = 0;
        int entry = 0;
        int socket = -2; // -2: not looked up yet, -1: not found
        std::string peerAddress;
        int peerPort = 0;
        int localPort = 0;
    };
    // Progress is shared by two callbacks. The provider is called repeatedly and sends at most one
    // planned chunk per call, after that chunk's delay. The release callback runs when the
    // response ends.
    auto progress = std::make_shared<Progress>();
    progress->chunks = reply.stream;
    progress->entry = m_streams.open(request.path);
    progress->peerAddress = request.remote_addr;
    progress->peerPort = request.remote_port;
    progress->localPort = request.local_port;

    // A text type that the library would otherwise compress, which would regroup the planned chunks.
    response.set_header("Content-Encoding", "identity");
    const std::string contentType = reply.contentType.empty() ? "text/event-stream" : reply.contentType;
    response.set_chunked_content_provider(
        contentType,
        [this, progress](std::size_t, httplib::DataSink &sink) {
            // The socket is searched for once, on the first call. A -1 result is kept, and after
            // that only failed writes reveal a departed consumer.
            if (progress->socket == -2)
                progress->socket = connectionSocket(progress->peerAddress, progress->peerPort, progress->localPort);
            const auto &chunks = *progress->chunks;
            if (progress->next < chunks.size()) {
                const StreamChunk &chunk = chunks[progress->next];
                // Wait in short steps and look at the connection between them, so that a consumer
                // who goes away during a long pause is noticed at once, not at the next write.
                const auto until = std::chrono::steady_clock::now() + chunk.delay;
                while (true) {
                    if (progress->socket >= 0 && peerClosed(progress->socket)) {
                        m_streams.finish(progress->entry, true);
                        return false;
                    }
                    const auto left = until - std::chrono::steady_clock::now();
                    if (left <= std::chrono::steady_clock::duration::zero())
                        break;
                    const auto step =
                        std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(50));
                    // The step is truncated to whole milliseconds and one is added, so a remainder
                    // under 1 ms still sleeps 1 ms instead of looping on zero waits. A false from
                    // pause means the service is stopping, which is recorded as finished.
                    if (!pause(std::chrono::duration_cast<std::chrono::milliseconds>(step) +
                               std::chrono::milliseconds(1))) {
                        m_streams.finish(progress->entry, false);
                        return false;
                    }
                }
                if (!chunk.bytes.empty() && !sink.write(chunk.bytes.data(), chunk.bytes.size())) {
                    m_streams.finish(progress->entry, true);
                    return false;
                }
                ++progress->next;
            }
            // Reached in the same call as the last chunk, or on the first call when the plan is
            // empty.
            if (progress->next >= chunks.size()) {
                sink.done();
                m_streams.finish(progress->entry, false);
            }
            return true;
        },
        [this, progress](bool success) { m_streams.finish(progress->entry, !success); });
}

// A zero poll timeout makes this a non-blocking check. Hang-up, error, an invalid descriptor or
// the peer's read shutdown count as closed. Readable data is peeked without being consumed: 0
// bytes means an orderly close, and an error other than would-block or interrupt means a broken
// connection. Pending bytes mean the connection is still open.
bool StudyServer::peerClosed(int socket)
{
    pollfd watched{socket, static_cast<short>(POLLIN | POLLRDHUP), 0};
    if (poll(&watched, 1, 0) <= 0)
        return false;
    if (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))
        return true;
    if (watched.revents & POLLIN) {
        char byte = 0;
        const ssize_t peeked = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
    return false;
}

// When several descriptors match, the last one visited wins; -1 means none matched.
int StudyServer::connectionSocket(const std::string &peerAddress, int peerPort, int localPort)
{
    int found = -1;
    forEachConnection([&](int fd, const std::string &address, int port, int local) {
        if (port == peerPort && local == localPort && address == peerAddress)
            found = fd;
    });
    return found;
}

bool StudyServer::dropConnection(const httplib::Request &request)
{
    // The library does not hand its socket to handlers, so find it among our descriptors by the
    // connection's two ends. Shutting it down (not closing it) leaves the descriptor to its owner,
    // whose answer then fails to go out, and the client sees the connection end with no answer.
    return shutDownConnections([&request](const std::string &peerAddress, int peerPort, int localPort) {
               return peerPort == request.remote_port && localPort == request.local_port &&
                      peerAddress == request.remote_addr;
           }) > 0;
}

// Uses shutdown, not close, so the descriptor stays valid for its owner. Returns how many
// connections matched.
int StudyServer::shutDownConnections(
    const std::function<bool(const std::string &peerAddress, int peerPort, int localPort)> &wanted)
{
    int count = 0;
    forEachConnection([&](int fd, const std::string &address, int port, int local) {
        if (!wanted(address, port, local))
            return;
        shutdown(fd, SHUT_RDWR);
        ++count;
    });
    return count;
}

void StudyServer::forEachConnection(
    const std::function<void(int fd, const std::string &peerAddress, int peerPort, int localPort)> &visit)
{
    // The library does not hand its sockets to handlers, so they are found among our descriptors.
    DIR *directory = opendir("/proc/self/fd");
    if (!directory)
        return;
    while (dirent *item = readdir(directory)) {
        char *end = nullptr;
        // "." and ".." fail the number check, and the directory's own descriptor is skipped.
        // Listening sockets, files and pipes have no peer, so getpeername fails and they are
        // skipped too.
        const long fd = std::strtol(item->d_name, &end, 10);
        if (end == item->d_name || *end != '\0' || fd == dirfd(directory))
            continue;
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        sockaddr_storage local{};
        socklen_t localLength = sizeof local;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0 ||
            getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&local), &localLength) != 0)
            continue;
        const auto peerEnd = numericAddress(peer);
        const auto localEnd = numericAddress(local);
        if (peerEnd && localEnd)
            visit(static_cast<int>(fd), peerEnd->first, peerEnd->second, localEnd->second);
    }
    closedir(directory);
}

} // namespace studyservice
