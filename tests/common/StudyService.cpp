/*
 * Runs the bundled study service as a child process and drives it over HTTP for tests. The
 * constructor starts the process, reads the port from its first output line and points the
 * client's base URL at it; nothing else works unless isRunning() is true. Every helper goes
 * through control(), which waits in a nested event loop for the answer. The fault, delay, hold and
 * stream helpers build a spec from pattern() and send it through plan(), which fails the running
 * test when the service refuses. The log readers filter the service's request log by path suffix
 * and method.
 */
#include "common/StudyService.h"

#include "common/Await.h"
#include "network/APIConfig.h"
#include "network/TokenStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QTimer>

namespace {
std::string servicePath(const std::string &path)
{
    return path.rfind('/', 0) == 0 ? path : "/api/v1/" + path;
}

Json pattern(const std::string &method, const std::string &path)
{
    return Json{{"method", method}, {"path", servicePath(path)}};
}

} // namespace

StudyService::StudyService()
    : m_network(std::make_unique<QNetworkAccessManager>())
{
    // Port 0 lets the service pick a free port, which it reports on stdout.
    m_process.setProgram(QStringLiteral(ORVANE_STUDY_SERVICE_PATH));
    m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-with-parent")});
    // Stderr is forwarded to the test's own output, while stdout stays readable for the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    // A sanitized service on a starved machine has taken more than 15 s to say where it
    // listens; a healthy one answers in well under a second, so the long limit costs nothing.
    if (!m_process.waitForStarted(30'000))
        return;
    const QDeadlineTimer deadline(60'000);
    QByteArray line;
    // readLine() may return only part of a line, so pieces are gathered until a newline arrives or
    // the single 60 s deadline runs out.
    while (!deadline.hasExpired() && !line.endsWith('\n')) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        line += m_process.readLine();
    }
    // "listening on " is 13 characters, so mid(13) is the number: "listening on 41233\n" gives
    // 41233. A line that does not parse gives 0, which means not running.
    if (line.startsWith("listening on "))
        m_port = quint16(line.mid(13).trimmed().toUInt());
    if (m_port)
        APIConfig::overrideBaseUrlForTesting(baseUrl());
}

StudyService::~StudyService()
{
    // Ask the process to stop, kill it if it has not stopped within 3 s, then wait again so it is
    // reaped.
    m_process.terminate();
    if (!m_process.waitForFinished(3'000))
        m_process.kill();
    m_process.waitForFinished(3'000);
}

QUrl StudyService::baseUrl() const
{
    // Unlike control(), which takes paths that already include their prefix, this URL includes
    // /api/v1.
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_port));
}

Json StudyService::control(const QByteArray &method, const QString &path, const Json &body)
{
    // The path is appended directly after the port, so it must start with "/".
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
    request.setRawHeader("Content-Type", "application/json");
    // A null body is sent as an empty request body.
    const std::string text = body.is_null() ? std::string() : body.dump();
    QNetworkReply *reply = m_network->sendCustomRequest(request, method, QByteArray::fromStdString(text));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer belongs to the loop, so it cannot fire after this call returns. If it ends the
    // wait first, readAll() gets whatever has arrived, often nothing, and the result is null.
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    // The reply can already be finished, and its finished signal will not fire again; without this
    // check the loop would sit until the 30 s timer.
    if (!reply->isFinished())
        loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    if (answer.isEmpty())
        return Json();
    // Parsing without exceptions turns invalid JSON into a discarded value rather than throwing.
    // That value is neither object nor array, so the is_object and is_array checks of the callers
    // treat it as a refusal or as empty.
    return Json::parse(answer.constBegin(), answer.constEnd(), nullptr, false);
}

void StudyService::reset()
{
    control("POST", QStringLiteral("/_control/reset"));
}

void StudyService::plan(const QString &path, const Json &body)
{
    const Json answer = control("POST", path, body);
    // Only an object whose "ok" is true counts as accepted. An empty answer, a timeout or a false
    // "ok" all fall through to the failure.
    if (answer.is_object() && answer.value("ok", false))
        return;
    const QByteArray message = "the study service refused " + path.toUtf8() + " " +
                               QByteArray::fromStdString(body.dump()) + ": " + QByteArray::fromStdString(answer.dump());
    // Outside a test (the gallery) there is nobody to fail.
    if (QTest::currentTestFunction())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    else
        qWarning("%s", message.constData());
}

void StudyService::answer(const std::string &method, const std::string &path, int status, const Json &body, Plan plan)
{
    Json spec = pattern(method, path);
    spec["status"] = status;
    spec["body"] = body;
    // "times" is always sent, and 0 (untilCleared) keeps the plan until clearFaults(). "delay_ms"
    // and "hold" are added only when set, so a default Plan answers at once.
    spec["times"] = plan.times;
    if (plan.after.count() > 0)
        spec["delay_ms"] = plan.after.count();
    if (!plan.hold.empty())
        spec["hold"] = plan.hold;
    this->plan(QStringLiteral("/_control/fault"), spec);
}

void StudyService::fail(const std::string &method, const std::string &path, int status, Plan plan)
{
    // The "detail" code here is one that no error text knows, so the client shows its generic
    // failure.
    answer(method, path, status, Json{{"detail", "test_failure"}}, plan);
}

void StudyService::drop(const std::string &method, const std::string &path, int times)
{
    Json spec = pattern(method, path);
    spec["drop"] = true;
    spec["times"] = times;
    plan(QStringLiteral("/_control/fault"), spec);
}

void StudyService::loseAnswer(const std::string &method, const std::string &path)
{
    // No "times" is set here; "handled_first" is what sets this apart from drop(), because the
    // request is processed before the connection closes.
    Json spec = pattern(method, path);
    spec["drop"] = true;
    spec["handled_first"] = true;
    plan(QStringLiteral("/_control/fault"), spec);
}

void StudyService::delay(const std::string &method, const std::string &path, std::chrono::milliseconds wait, int times)
{
    Json spec = pattern(method, path);
    // Unlike the other fault helpers, this one goes to its own /_control/delay endpoint.
    spec["delay_ms"] = wait.count();
    spec["times"] = times;
    plan(QStringLiteral("/_control/delay"), spec);
}

void StudyService::hold(const std::string &method, const std::string &path, const std::string &gate, int times)
{
    Json spec = pattern(method, path);
    spec["hold"] = gate;
    spec["times"] = times;
    plan(QStringLiteral("/_control/fault"), spec);
}

void StudyService::holdAnswer(const std::string &method, const std::string &path, const std::string &gate, int times,
                              std::optional<int> failure)
{
    Json spec = pattern(method, path);
    spec["hold"] = gate;
    // "on_arrival" takes the answer when the request arrives, whereas hold() answers only after
    // release.
    spec["answer"] = "on_arrival";
    spec["times"] = times;
    if (failure) {
        spec["status"] = *failure;
        spec["body"] = Json{{"detail", "test_failure"}};
    }
    plan(QStringLiteral("/_control/fault"), spec);
}

void StudyService::release(const std::string &gate)
{
    plan(QStringLiteral("/_control/release"), Json{{"hold", gate}});
}

void StudyService::releaseLater(const std::string &gate)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/_control/release").arg(m_port)));
    request.setRawHeader("Content-Type", "application/json");
    const Json body{{"hold", gate}};
    QNetworkReply *reply = m_network->post(request, QByteArray::fromStdString(body.dump()));
    // The reply deletes itself when it finishes. Nothing reads its answer, so unlike release() a
    // refusal does not fail the test.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

int StudyService::heldCount(const std::string &gate)
{
    const Json gates = control("GET", QStringLiteral("/_control/holds"));
    const auto found = gates.is_object() ? gates.find(gate) : gates.end();
    // The answer maps gate names to objects with a "waiting" count. An unknown gate or an answer
    // that is not an object gives 0.
    return found == gates.end() ? 0 : found->value("waiting", 0);
}

void StudyService::aiRepliesDue()
{
    plan(QStringLiteral("/_control/ai-replies-due"), Json::object());
}

void StudyService::cut(const std::string &method, const std::string &path, int bytes, bool stall)
{
    Json spec = pattern(method, path);
    spec["cut_at"] = bytes;
    spec["stall"] = stall;
    plan(QStringLiteral("/_control/fault"), spec);
}

QStringList StudyService::callsAfter(const QString &pathSuffix)
{
    QStringList after;
    bool seen = false;
    for (const Json &entry : log()) {
        const QString path = QString::fromStdString(entry.at("path").get<std::string>());
        if (seen)
            after << QString::fromStdString(entry.at("method").get<std::string>()) + u' ' + path;
        // seen is updated only after the check, so the first matching entry is left out and every
        // later entry goes in. For example, with suffix "x" and the log POST /a/x, GET /b, POST
        // /a/x, the result is "GET /b" and "POST /a/x".
        seen = seen || path.endsWith(pathSuffix);
    }
    return after;
}

void StudyService::clearFaults()
{
    control("DELETE", QStringLiteral("/_control/fault"));
}

void StudyService::fault(const Json &spec)
{
    plan(QStringLiteral("/_control/fault"), spec);
}

void StudyService::scriptStream(const std::string &method, const std::string &path, const Json &chunks, int times)
{
    Json spec = pattern(method, path);
    spec["chunks"] = chunks;
    spec["times"] = times;
    plan(QStringLiteral("/_control/stream"), spec);
}

void StudyService::clearScriptedStreams()
{
    control("DELETE", QStringLiteral("/_control/stream"));
}

QStringList StudyService::streamStates()
{
    QStringList states;
    const Json list = control("GET", QStringLiteral("/_control/streams"));
    if (list.is_array()) {
        // An answer that is not an array gives an empty list, and a stream without "state" gives
        // an empty text.
        for (const Json &stream : list)
            states << QString::fromStdString(stream.value("state", std::string()));
    }
    return states;
}

QString StudyService::lastStreamState()
{
    const QStringList states = streamStates();
    return states.isEmpty() ? QStringLiteral("none") : states.last();
}

QString StudyService::waitForStreamState(const QString &state, std::chrono::milliseconds within)
{
    const QDeadlineTimer deadline(within);
    QString seen = lastStreamState();
    while (seen != state && !deadline.hasExpired()) {
        // qWait keeps processing events, so the client goes on sending and reading while the loop
        // polls every 20 ms. The last state seen is returned even on timeout, so the caller
        // compares it.
        QTest::qWait(20);
        seen = lastStreamState();
    }
    return seen;
}

Json StudyService::log()
{
    return control("GET", QStringLiteral("/_control/log"));
}

void StudyService::clearLog()
{
    control("DELETE", QStringLiteral("/_control/log"));
}

Json StudyService::issueTokens(const QString &email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    return control("POST", QStringLiteral("/_control/issue-tokens"), body);
}

void StudyService::expireAccessTokens()
{
    control("POST", QStringLiteral("/_control/expire-access-tokens"));
}

std::vector<Json> StudyService::requestsTo(const QString &pathSuffix, const QByteArray &method)
{
    std::vector<Json> out;
    const Json entries = log();
    if (!entries.is_array())
        return out;
    const std::string suffix = pathSuffix.toStdString();
    for (const auto &entry : entries) {
        const std::string path = entry.value("path", std::string());
        // The path must end with the suffix. For example, "/api/v1/courses/c1" matches "c1" and
        // "courses/c1" but not "c2". A path shorter than the suffix is skipped before compare()
        // could be given a negative offset.
        if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // An empty method matches every method.
        if (!method.isEmpty() && entry.value("method", std::string()) != method.toStdString())
            continue;
        out.push_back(entry);
    }
    return out;
}

std::size_t StudyService::requestCount(const std::string &method, const std::string &path)
{
    const QByteArray only = method == "*" ? QByteArray() : QByteArray::fromStdString(method);
    // The path is written as for the plans, so "courses/c1" counts the entries ending in
    // "/api/v1/courses/c1".
    return requestsTo(QString::fromStdString(servicePath(path)), only).size();
}

AuthTokens StudyService::signIn(const QString &email)
{
    const AuthTokens tokens = decodeJson<AuthTokens>(issueTokens(email));
    // This blocks until the tokens are saved, so the client is signed in when the call returns.
    await(TokenStore::save(tokens));
    return tokens;
}

Json StudyService::bodyOf(const Json &entry)
{
    // Unlike control(), this throws when the entry has no body or the body is not valid JSON.
    return Json::parse(entry.at("body").get<std::string>());
}

QString StudyService::header(const Json &entry, const char *name)
{
    const auto &headers = entry.at("headers");
    const auto it = headers.find(name);
    // A missing header gives a null QString, which is how callers tell it apart from an empty
    // value.
    return it == headers.end() ? QString() : QString::fromStdString(it->get<std::string>());
}

bool StudyService::hasHeader(const Json &entry, const char *name)
{
    return entry.at("headers").contains(name);
}

void StudyService::resetSignedIn()
{
    // Order matters: the seed comes first, then a new empty keyring so no earlier tokens remain,
    // then the sign-in stores fresh ones. The log is cleared last, so nothing these steps caused
    // is left for the test to read.
    reset();
    TokenStore::setBackend(makeMemoryTokenBackend());
    signIn();
    clearLog();
}
