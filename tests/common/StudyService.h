#pragma once

#include "model/AccountRecords.h"
#include "model/RecordCoding.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

// How many matching requests a planned answer of StudyService applies to, and how long each
// waits for it: `after`, or until the test releases the named `hold`. (Outside the class: a
// default argument there could not use the initializers.)
struct StudyServicePlan
{
    int times = 1;
    std::chrono::milliseconds after{0};
    std::string hold;
};

// The bundled local study service, started for one test on a port of its own choosing. The
// client is pointed at it for as long as it runs; its control API sets faults and reads the
// log of what the client sent.
class StudyService
{
public:
    StudyService();
    ~StudyService();
    StudyService(const StudyService &) = delete;
    StudyService &operator=(const StudyService &) = delete;

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;

    // A request to the control API; the answer's JSON (null when it has no body).
    Json control(const QByteArray &method, const QString &path, const Json &body = Json());

    void reset();

    // Planned answers. A path is below /api/v1 ("courses/c1") unless it starts with "/"
    // ("/_objects/*"), and matches every path it begins when it ends in "*"; the method "*"
    // matches any. A plan applies to the next `times` matching requests, or to all of them
    // until clearFaults() with `untilCleared`. The first plan that matches a request wins.
    static constexpr int untilCleared = 0;
    using Plan = StudyServicePlan;
    // `status` with `body` in place of the service's own answer.
    void answer(const std::string &method, const std::string &path, int status, const Json &body, Plan plan = {});
    // A failure with `status` and a code that no error text knows.
    void fail(const std::string &method, const std::string &path, int status, Plan plan = {});
    // The connection closes without any answer (one failure for the client, resends included).
    void drop(const std::string &method, const std::string &path, int times = 1);
    // The service handles the request (a save is stored), then closes the connection without
    // its answer; a resend of it is answered for real.
    void loseAnswer(const std::string &method, const std::string &path);
    // The service's own answer, late by `wait`.
    void delay(const std::string &method, const std::string &path, std::chrono::milliseconds wait, int times = 1);
    // The next `times` matching requests wait in the service until release(gate), then are answered
    // as if they had just arrived: a test orders answers by releasing them, never by a delay.
    void hold(const std::string &method, const std::string &path, const std::string &gate, int times = 1);
    // The next `times` matching requests get the service's answer as it stands when each arrives
    // (with `failure`, that status as fail() gives it), sent only once release(gate) is called.
    void holdAnswer(const std::string &method, const std::string &path, const std::string &gate, int times = 1,
                    std::optional<int> failure = std::nullopt);
    // Opens the gate: what waits there goes on, later requests pass at once. A reset opens every gate.
    void release(const std::string &gate);
    // The same without waiting for the service's answer: what the released request sets off may
    // end the event loop that would read it.
    void releaseLater(const std::string &gate);
    // How many requests wait at `gate` now.
    int heldCount(const std::string &gate);
    // The service's own answer, its full length in the head, but only `bytes` of its body: then
    // the connection closes, or with `stall` stays open and silent until the client gives up.
    void cut(const std::string &method, const std::string &path, int bytes, bool stall = false);
    void clearFaults();
    // Any fault the helpers above do not say: {"method","path","status","body"|"raw_body","headers",
    // "delay_ms","times","drop"} as the control API reads it.
    void fault(const Json &spec);

    // Scripted answers: the next `times` matching requests (as above) get 200 and exactly these
    // chunks (see StreamChunks.h), each written after its own pause, as an event stream.
    void scriptStream(const std::string &method, const std::string &path, const Json &chunks, int times = 1);
    void clearScriptedStreams();
    // The state of every streamed answer so far, in opening order: "open", "finished" or
    // "closed_by_client"; the latest one's, or "none".
    QStringList streamStates();
    QString lastStreamState();
    // Polls until the latest stream is in `state` or `within` has passed; the state it saw last.
    QString waitForStreamState(const QString &state, std::chrono::milliseconds within = std::chrono::seconds(15));
    // Every /api/v1 request so far, in arrival order.
    Json log();
    void clearLog();
    // A fresh token pair for the user with this address.
    Json issueTokens(const QString &email = QStringLiteral("linzhixia@stu.fengda.edu.cn"));
    void expireAccessTokens();
    // Every AI reply still waiting is due now, whatever the service's clock says.
    void aiRepliesDue();

    // The log entries whose path ends with `pathSuffix` (and whose method matches, when given).
    std::vector<Json> requestsTo(const QString &pathSuffix, const QByteArray &method = {});
    // "METHOD /path" of every request logged after the first one whose path ends with
    // `pathSuffix` (none when there was no such request).
    QStringList callsAfter(const QString &pathSuffix);
    // How many requests of `method` ("*": any) went to `path`, written as for the plans below.
    std::size_t requestCount(const std::string &method, const std::string &path);

    // Issues a token pair for the user and stores it in the client's token store.
    AuthTokens signIn(const QString &email = QStringLiteral("linzhixia@stu.fengda.edu.cn"));
    // Where most store and screen tests start: the seed again, a fresh in-memory keyring
    // signed in as the seeded student, and an empty request log.
    void resetSignedIn();

    // A logged request's JSON body.
    static Json bodyOf(const Json &entry);
    // A logged request's header (names are lower-case in the log), or a null text.
    static QString header(const Json &entry, const char *name);
    static bool hasHeader(const Json &entry, const char *name);

private:
    // A control call that must be taken: a refused one fails the running test with its answer.
    void plan(const QString &path, const Json &body);

    QProcess m_process;
    quint16 m_port = 0;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
