// Smoke test of the bundled study service as a black box: it is started as its own process and
// spoken to over HTTP only, the way the client's tests and the demo use it.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>
#include <QUuid>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// JSON written with single quotes, so that the table stays readable.
QByteArray jq(const char *text)
{
    // Only the quote character is swapped, so {'a':'b'} becomes {"a":"b"}, and a table entry
    // cannot hold an apostrophe inside a JSON string.
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return bytes;
}

// One exchange as call() records it. A status of 0 means no HTTP status line was received, as when
// the connection is dropped.
struct Answer
{
    int status = 0;
    QByteArray body;
    // call() sets this to TimeoutError when the reply had not finished within its wait, which lets
    // a test tell a hang from a closed connection.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    // Each accessor parses body again on every call. Both give an empty object or array when the
    // body is not JSON of that kind.
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    // The error code of {"detail": "code"} or {"detail": {"code": ...}}.
    QString detail() const
    {
        const QJsonValue detail = object().value("detail");
        // A detail that is neither text nor an object yields an empty string, which the table rows
        // use for successful answers.
        return detail.isObject() ? detail.toObject().value("code").toString() : detail.toString();
    }
};

} // namespace

// Every slot talks to the one service process started in initTestCase. init() resets that process
// before each test function and each data row, so tests do not see each other's changes, tokens,
// faults or holds.
class StudyServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void answers_data();
    void answers();
    void signInWithCode();
    void tokensRotateExpireAndEnd();
    void faultsAnswerFirstAndTheLogKeepsEverything();
    void heldAnswerIsTheOneDueOnArrival();
    void droppedConnectionGivesNoAnswer();
    void heldAnswerWaitsForItsRelease();
    void handledThenDroppedKeepsTheChange();
    void handledThenFailedKeepsTheChange();
    void heldAnswersWaitForTheirRelease();
    void changesStickUntilReset();
    void assistantAnswerStreamsInOrder();
    void scriptedStreamNoticesAConsumerWhoLeaves();
    void uploadRoundTripGivesTheAvatar();
    void quizAndReviewGradesStick();
    void libraryAndCommunityChangesStick();
    void aiCorrespondentRepliesAfterAPause();
    void moodleSyncRunsAndShowsOnTheDashboard();
    void dashboardWeekAndDueCardsFollowTheState();
    void agentRunPlaysAsItStreams_data();
    void agentRunPlaysAsItStreams();
    void stoppedJobsTellWhereTheyStand_data();
    void stoppedJobsTellWhereTheyStand();
    void publishingTurnsTheDraftIntoTheLesson();

private:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // `body` null: the request carries no body at all (no Content-Length either).
    Answer call(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray(),
                const QString &token = QString(), const Headers &headers = {});
    // Events of a text/event-stream body as "name|data" texts, in order.
    static QStringList events(const QByteArray &body);
    // Takes the token pair from the control API for any address, without going through the
    // mail-code sign-in.
    QJsonObject issueTokens(const QString &email);
    // Reads a job's event stream to its end; `onEvent` sees each "message" event as it arrives.
    QList<QJsonObject> readJobEvents(const QString &jobId, const QString &token, bool reducedMotion,
                                     const std::function<void(const QJsonObject &)> &onEvent = {});
    // A lesson draft laid out as generated lessons are, whose figures the object store serves.
    void checkDraftLesson(const QJsonObject &content);

    // Started once per run with --exit-with-parent, so the service ends when the test runner's
    // process does.
    QProcess m_service;
    QString m_base;
    QNetworkAccessManager m_network;
};

void StudyServiceTest::initTestCase()
{
    // Port 0 lets the service pick a free port, which it reports on its single stdout line. stderr
    // is forwarded so that the service's own errors appear in the test log.
    m_service.setProgram(QStringLiteral(STUDY_SERVICE_PATH));
    m_service.setArguments({"--port", "0", "--exit-with-parent"});
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start();
    // A starved machine may take seconds to start a sanitized service, and its first line may
    // arrive in pieces.
    QVERIFY(m_service.waitForStarted(20000));
    // Reads until a newline arrives or 20 seconds have passed in total. Each wait is given only
    // the time that remains, so a line arriving in pieces cannot stretch the start beyond the
    // limit.
    QByteArray line;
    QElapsedTimer started;
    started.start();
    while (!line.endsWith('\n') && started.elapsed() < 20000) {
        if (!m_service.canReadLine() && !m_service.waitForReadyRead(int(20000 - started.elapsed())))
            break;
        line += m_service.readLine();
    }
    line = line.trimmed();
    QVERIFY2(line.startsWith("listening on "), line.constData());
    // "listening on 43817" gives 43817 after the prefix. Anything that is not a number gives 0,
    // which the next check rejects.
    const int port = line.mid(int(qstrlen("listening on "))).toInt();
    QVERIFY(port > 0);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void StudyServiceTest::cleanupTestCase()
{
    // terminate() sends SIGTERM, and the service's signal-waiting thread turns that into a normal
    // stop with exit code 0, which is what the checks below expect.
    m_service.terminate();
    QVERIFY(m_service.waitForFinished(20000));
    QCOMPARE(m_service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_service.exitCode(), 0);
    // Only the one ready line ever goes to stdout.
    QCOMPARE(m_service.readAllStandardOutput(), QByteArray());
}

void StudyServiceTest::init()
{
    // Restores the seeded state. The tests below show that a reset also forgets issued tokens and
    // releases held requests.
    QCOMPARE(call("POST", "/_control/reset").status, 200);
}

Answer StudyServiceTest::call(const QByteArray &method, const QString &path, const QByteArray &body,
                              const QString &token, const Headers &headers)
{
    // A path that already starts with "http" is used as an absolute URL; this is how avatar,
    // signed-link and figure URLs are fetched.
    QNetworkRequest request(QUrl(path.startsWith("http") ? path : m_base + path));
    // Redirects are not followed, so a 3xx answer reaches the test unchanged.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A null body sends neither a Content-Type nor a body. This is how the table tests routes that
    // must not wait for a body that never comes.
    if (!body.isNull())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // A fresh uppercase UUID for every request, as a client would send.
    request.setRawHeader("X-Request-ID", QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper());
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // The overload without a body keeps Qt from sending an empty body with a Content-Length.
    QNetworkReply *reply = body.isNull() ? m_network.sendCustomRequest(request, method)
                                         : m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The 10-second cap ends the local loop even when no answer ever comes, so a held or hung
    // request cannot stall the whole run.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // A reply still running after the wait is reported as TimeoutError, and its status and body
    // are whatever had arrived by then.
    answer.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    // abort() ends a request that is still running, so it cannot finish later on the shared
    // connection. On a reply that has already finished there is nothing left to abort.
    reply->abort();
    reply->deleteLater();
    return answer;
}

// Splits only at '\n'. Data lines are trimmed, so leading spaces and a trailing '\r' go, and
// several data lines join with '\n'. An event is emitted only at a blank line after some data. For
// example, "event: meta\ndata: {}\n\n" gives "meta|{}", and an event with no name line is named
// "message".
QStringList StudyServiceTest::events(const QByteArray &body)
{
    QStringList out;
    QString name;
    QStringList data;
    for (const QByteArray &raw : body.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty()) {
            if (!data.isEmpty())
                out << (name.isEmpty() ? QStringLiteral("message") : name) + '|' + data.join('\n');
            name.clear();
            data.clear();
        } else if (line.startsWith("event:")) {
            name = line.mid(6).trimmed();
        } else if (line.startsWith("data:")) {
            data << line.mid(5).trimmed();
        }
    }
    return out;
}

QJsonObject StudyServiceTest::issueTokens(const QString &email)
{
    const QJsonObject request{{"email", email}};
    return call("POST", "/_control/issue-tokens", QJsonDocument(request).toJson(QJsonDocument::Compact)).object();
}

void StudyServiceTest::answers_data()
{
    // One request per row with its expected status and detail code. An empty detail means the
    // answer carries none, which is the case for successful rows.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token"); // "signed-in" stands for a freshly issued access token
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    const QString signedIn = "signed-in";
    QTest::newRow("me without a token") << QByteArray("GET") << "/api/v1/me"
                                        << "" << QByteArray() << 401 << "session_expired";
    QTest::newRow("me with an unknown token") << QByteArray("GET") << "/api/v1/me"
                                              << "oat_unknown" << QByteArray() << 401 << "session_expired";
    QTest::newRow("code for an address outside the school")
        << QByteArray("POST") << "/api/v1/auth/email/send-code"
        << "" << jq("{'email':'a@gmail.com'}") << 422 << "school_email_required";
    QTest::newRow("code for a staff address") << QByteArray("POST") << "/api/v1/auth/email/send-code"
                                              << "" << jq("{'email':'Wang@FENGDA.edu.cn'}") << 200 << "";
    QTest::newRow("verify without a code sent")
        << QByteArray("POST") << "/api/v1/auth/email/verify-code"
        << "" << jq("{'email':'linzhixia@stu.fengda.edu.cn','code':'246810','device_name':'d','client_type':'macos'}")
        << 400 << "invalid_or_expired_code";
    QTest::newRow("refresh with an unknown token")
        << QByteArray("POST") << "/api/v1/auth/refresh"
        << "" << jq("{'refresh_token':'ort_unknown','client_type':'macos'}") << 401 << "session_expired";
    QTest::newRow("body that is not JSON")
        << QByteArray("PATCH") << "/api/v1/me" << signedIn << QByteArray("not json") << 422 << "invalid_request";
    QTest::newRow("unknown notification, id encoded as one segment")
        << QByteArray("POST") << "/api/v1/notifications/n_dm_zhouyiming%2Fx/read" << signedIn << QByteArray() << 404
        << "notification_not_found";
    // A null body with no Content-Length. The timing check in answers() catches a route that waits
    // for a body anyway.
    QTest::newRow("logout with no body at all")
        << QByteArray("POST") << "/api/v1/auth/logout" << signedIn << QByteArray() << 204 << "";
    QTest::newRow("unknown path") << QByteArray("GET") << "/api/v1/nowhere" << signedIn << QByteArray() << 404
                                  << "not_found";
    QTest::newRow("quiz answer to a question the lesson does not have")
        << QByteArray("POST") << "/api/v1/lessons/l_pk_halflife/quiz-attempts" << signedIn
        << jq("{'quiz_item_id':'q_nowhere','answer':1,'used_hint':false}") << 404 << "quiz_item_not_found";
    QTest::newRow("events of an unknown job, before any event")
        << QByteArray("GET") << "/api/v1/agent-jobs/job_nowhere/events" << signedIn << QByteArray() << 404
        << "agent_job_not_found";
    QTest::newRow("assistant stream without a token") << QByteArray("POST") << "/api/v1/assistant/chat/stream"
                                                      << "" << jq("{'message':'x'}") << 401 << "session_expired";
    QTest::newRow("avatar that was never uploaded")
        << QByteArray("PUT") << "/api/v1/me/profile" << signedIn
        << jq("{'name':'林知夏','avatar_object_id':'obj_nowhere','mark_complete':true}") << 404
        << "avatar_object_not_found";
    QTest::newRow("notebook saved over a stale version")
        << QByteArray("PUT") << "/api/v1/courses/c_pharmacology/notebook" << signedIn
        << jq("{'content_html':'<p>x</p>','expected_version':6}") << 409 << "notebook_version_conflict";
    QTest::newRow("resource still being scanned")
        << QByteArray("GET") << "/api/v1/resources/res_rutin_report/download" << signedIn << QByteArray() << 409
        << "resource_not_cleared_for_download";
    QTest::newRow("message into a rejected thread") << QByteArray("POST") << "/api/v1/threads/t_songjiahe/messages"
                                                    << signedIn << jq("{'body':'hi'}") << 409 << "thread_is_not_active";
    QTest::newRow("message request to someone already in a thread")
        << QByteArray("POST") << "/api/v1/message-requests" << signedIn
        << jq("{'recipient_id':'u_zhouyiming','body':'hi'}") << 409 << "message_relationship_already_exists";
    QTest::newRow("Moodle connect with a wrong password")
        << QByteArray("PUT") << "/api/v1/integrations/moodle" << signedIn
        << jq("{'username':'2022011523','password':'wrong','schedule':'daily','selected_course_ids':['m_1201']}") << 422
        << "moodle_credentials_rejected";
    // A 405 rather than a 404, because the path exists under another method.
    QTest::newRow("known path, other method")
        << QByteArray("DELETE") << "/api/v1/notifications" << signedIn << QByteArray() << 405 << "method_not_allowed";
}

void StudyServiceTest::answers()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, detail);

    // The placeholder is swapped for a real token here, after init() has reset the service, so the
    // token is valid for this row.
    if (token == "signed-in")
        token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    QElapsedTimer clock;
    clock.start();
    const Answer answer = call(method, path, body, token);
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.detail(), detail);
    // Two seconds is far below call()'s 10-second wait, so a route that waits for a body that is
    // never sent fails here instead of passing late.
    QVERIFY2(clock.elapsed() < 2000, "the answer took long: the body was probably waited for");
}

void StudyServiceTest::signInWithCode()
{
    // Walks the whole mail-code sign-in: a send, a refused resend, a wrong code, the right code
    // once, and then the issued token on /me.
    const QByteArray email = jq("{'email':'new.student@stu.fengda.edu.cn'}");
    const Answer sent = call("POST", "/api/v1/auth/email/send-code", email);
    QCOMPARE(sent.status, 200);
    QCOMPARE(sent.object().value("accepted").toBool(), true);
    // The mask keeps the first two characters of the local part and puts one star for each of the
    // rest. "new.student" has 11 characters, so two are kept and nine become stars.
    QCOMPARE(sent.object().value("masked_email").toString(), "ne*********@stu.fengda.edu.cn");
    // The service hands the code back as dev_code, so the test needs no mailbox.
    const QString code = sent.object().value("dev_code").toString();
    QVERIFY(!code.isEmpty());

    // A second send straight after the first is refused with 429 and a positive
    // retry_after_seconds.
    const Answer again = call("POST", "/api/v1/auth/email/send-code", email);
    QCOMPARE(again.status, 429);
    QCOMPARE(again.detail(), "verification_code_rate_limited");
    QVERIFY(again.object().value("detail").toObject().value("retry_after_seconds").toInt() > 0);

    auto verify = [&](const QString &tried) {
        const QJsonObject body{{"email", "new.student@stu.fengda.edu.cn"},
                               {"code", tried},
                               {"device_name", "Orvane macOS"},
                               {"client_type", "macos"}};
        return call("POST", "/api/v1/auth/email/verify-code", QJsonDocument(body).toJson());
    };
    // Appending a digit makes a code that cannot match. The real code still works afterwards, so a
    // wrong try does not use it up.
    QCOMPARE(verify(code + "0").status, 400);
    const Answer tokens = verify(code);
    QCOMPARE(tokens.status, 200);
    const QJsonObject user = tokens.object().value("user").toObject();
    // toBool(true) defaults to true, so a missing key fails the comparison instead of passing as
    // false.
    QCOMPARE(user.value("onboarding_completed").toBool(true), false);
    QVERIFY(!user.value("initials").toString().isEmpty());
    // The code is used up.
    QCOMPARE(verify(code).status, 400);

    const Answer me = call("GET", "/api/v1/me", {}, tokens.object().value("access_token").toString());
    QCOMPARE(me.status, 200);
    QCOMPARE(me.object().value("id"), user.value("id"));
}

void StudyServiceTest::tokensRotateExpireAndEnd()
{
    const QJsonObject first = issueTokens("linzhixia@stu.fengda.edu.cn");
    auto refresh = [&](const QJsonObject &pair) {
        const QJsonObject body{{"refresh_token", pair.value("refresh_token")}, {"client_type", "macos"}};
        return call("POST", "/api/v1/auth/refresh", QJsonDocument(body).toJson());
    };
    auto me = [&](const QJsonObject &pair) {
        return call("GET", "/api/v1/me", {}, pair.value("access_token").toString()).status;
    };

    // Only access tokens expire here. The refresh token of the same pair must still work below.
    QCOMPARE(call("POST", "/_control/expire-access-tokens").status, 200);
    QCOMPARE(me(first), 401);
    const Answer rotated = refresh(first);
    QCOMPARE(rotated.status, 200);
    const QJsonObject second = rotated.object();
    QCOMPARE(second.value("user").toObject().value("name").toString(), QString::fromUtf8("林知夏"));
    QCOMPARE(me(second), 200);
    QCOMPARE(refresh(first).status, 401); // the old refresh token is spent

    // Logout takes the access token and ends the whole pair: after it, neither half of the pair
    // works.
    QCOMPARE(call("POST", "/api/v1/auth/logout", {}, second.value("access_token").toString()).status, 204);
    QCOMPARE(me(second), 401);
    QCOMPARE(refresh(second).status, 401);
}

void StudyServiceTest::faultsAnswerFirstAndTheLogKeepsEverything()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // The first fault matches every GET whose path starts with /api/v1/notif and answers 429
    // twice, with a custom body and header. The second fault replaces /me's answer with a raw body
    // that is not JSON.
    QCOMPARE(call("POST", "/_control/fault",
                  jq("{'method':'GET','path':'/api/v1/notif*','status':429,"
                     "'body':{'detail':{'code':'slow_down','retry_after_seconds':30}},"
                     "'headers':{'Retry-After':'30'},'times':2}"))
                 .status,
             200);
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','status':200,'raw_body':'not json'}")).status,
             200);

    QCOMPARE(call("GET", "/api/v1/notifications?unread_only=false", {}, token).status, 429);
    QCOMPARE(call("GET", "/api/v1/notifications?unread_only=false", {}, token).detail(), "slow_down");
    // 'times': 2 covers exactly the two calls above. This third call reaches the real handler,
    // which lists the five seeded notifications.
    const Answer real = call("GET", "/api/v1/notifications?unread_only=false", {}, token);
    QCOMPARE(real.status, 200);
    QCOMPARE(real.object().value("items").toArray().size(), 5);
    const Answer raw = call("GET", "/api/v1/me", {}, token);
    QCOMPARE(raw.status, 200);
    // The raw body arrives byte for byte, with no JSON wrapping.
    QCOMPARE(raw.body, QByteArray("not json"));
    QCOMPARE(call("PATCH", "/api/v1/me", jq("{'bio':'x'}"), token).status, 200);

    // Five entries: three notification GETs, one GET of /me and one PATCH of /me. Answers produced
    // by a fault are logged like real ones.
    const QJsonArray log = call("GET", "/_control/log").array();
    QCOMPARE(log.size(), 5); // control calls are not logged
    const QJsonObject first = log.at(0).toObject();
    QCOMPARE(first.value("method").toString(), "GET");
    QCOMPARE(first.value("path").toString(), "/api/v1/notifications");
    QCOMPARE(first.value("query").toString(), "unread_only=false");
    // Header names are logged in lower case, and values are logged as sent, the bearer token
    // included.
    QCOMPARE(first.value("headers").toObject().value("authorization").toString(), "Bearer " + token);
    // Only request headers are logged, not server-side variables such as REMOTE_ADDR.
    QVERIFY(!first.value("headers").toObject().contains("REMOTE_ADDR"));
    const QJsonObject last = log.at(4).toObject();
    QCOMPARE(last.value("method").toString(), "PATCH");
    // The body is logged as the exact text that was sent.
    QCOMPARE(last.value("body").toString(), QString::fromUtf8(jq("{'bio':'x'}")));
    QCOMPARE(last.value("headers").toObject().value("content-type").toString(), "application/json");

    QCOMPARE(call("DELETE", "/_control/log").status, 200);
    // DELETE empties the log, and the GET that checks it is not logged itself.
    QCOMPARE(call("GET", "/_control/log").array().size(), 0);
}

void StudyServiceTest::heldAnswerIsTheOneDueOnArrival()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // 'answer':'on_arrival' makes the held request's answer reflect the state when the request
    // arrived, not when it is released.
    QCOMPARE(
        call("POST", "/_control/fault", jq("{'method':'GET','path':'/api/v1/me','hold':'me','answer':'on_arrival'}"))
            .status,
        200);
    // Reads how many requests are waiting at the named hold. A hold that is not listed gives 0,
    // because toInt() of a missing value is 0.
    const auto waiting = [this] {
        return call("GET", "/_control/holds").object().value("me").toObject().value("waiting").toInt();
    };
    QNetworkRequest request(QUrl(m_base + "/api/v1/me"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Sent with get() rather than call(), because call() would block until the answer, and the
    // hold withholds it.
    QNetworkReply *held = m_network.get(request);
    // QTRY_COMPARE keeps the event loop running while it polls, so the request can reach the
    // service meanwhile.
    QTRY_COMPARE(waiting(), 1);
    // A change after the request arrived is not in its answer, which waits for the release.
    QCOMPARE(call("PATCH", "/api/v1/me", jq("{'bio':'later'}"), token).status, 200);
    QVERIFY(!held->isFinished());
    QCOMPARE(call("POST", "/_control/release", jq("{'hold':'me'}")).status, 200);
    QTRY_VERIFY(held->isFinished());
    QCOMPARE(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QJsonObject user = QJsonDocument::fromJson(held->readAll()).object();
    held->deleteLater();
    QVERIFY(user.contains("bio"));
    // The bio exists but is not "later", so the answer was computed before the PATCH, even though
    // it was sent after it.
    QVERIFY(user.value("bio").toString() != QStringLiteral("later"));
    QCOMPARE(waiting(), 0);
    // The PATCH itself was stored; only the held answer predates it.
    QCOMPARE(call("GET", "/api/v1/me", {}, token).object().value("bio").toString(), QStringLiteral("later"));
}

void StudyServiceTest::droppedConnectionGivesNoAnswer()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // One use is enough although Qt resends a request whose connection closed unanswered.
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','drop':true}")).status, 200);
    const Answer dropped = call("GET", "/api/v1/me", {}, token);
    // Status 0 with a network error other than call()'s TimeoutError: the service closed the
    // connection instead of hanging.
    QCOMPARE(dropped.status, 0);
    QVERIFY(dropped.error != QNetworkReply::NoError);
    QVERIFY(dropped.error != QNetworkReply::TimeoutError);

    // The next call is answered normally again.
    QCOMPARE(call("GET", "/api/v1/me", {}, token).status, 200);
}

void StudyServiceTest::heldAnswerWaitsForItsRelease()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // Without 'on_arrival', the held request is answered from the state at the moment of release.
    QCOMPARE(call("POST", "/_control/fault", jq("{'method':'GET','path':'/api/v1/me','hold':'me'}")).status, 200);
    const auto waiting = [this](const char *gate) {
        return call("GET", "/_control/holds").object().value(gate).toObject().value("waiting").toInt();
    };
    QNetworkRequest request(QUrl(m_base + "/api/v1/me"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *held = m_network.get(request);
    QTRY_COMPARE(waiting("me"), 1);
    // Others are answered meanwhile, and a release of another name lets nothing go.
    QCOMPARE(call("GET", "/api/v1/me", {}, token).status, 200);
    QCOMPARE(call("PATCH", "/api/v1/me", jq("{'bio':'meanwhile'}"), token).status, 200);
    QCOMPARE(call("POST", "/_control/release", jq("{'hold':'other'}")).status, 200);
    QCOMPARE(waiting("me"), 1);
    QVERIFY(!held->isFinished());

    // Released, the request is answered as things stand then.
    QCOMPARE(call("POST", "/_control/release", jq("{'hold':'me'}")).status, 200);
    QTRY_VERIFY(held->isFinished());
    QCOMPARE(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Answered at release, so the bio set while it waited is visible.
    QCOMPARE(QJsonDocument::fromJson(held->readAll()).object().value("bio").toString(), QStringLiteral("meanwhile"));
    held->deleteLater();
    QCOMPARE(waiting("me"), 0);

    // A reset lets a held request go.
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','hold':'again'}")).status, 200);
    // The same request object is reused; it still carries the bearer header.
    QNetworkReply *again = m_network.get(request);
    QTRY_COMPARE(waiting("again"), 1);
    QCOMPARE(call("POST", "/_control/reset").status, 200);
    // Only that the request ends is checked; the status it gets after a reset is not asserted.
    QTRY_VERIFY(again->isFinished());
    again->deleteLater();
    // 'answer':'on_arrival' without a hold is refused with 422, so that option is accepted only
    // together with a hold.
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','answer':'on_arrival'}")).status, 422);
}

// The save is stored, only its answer is lost; Qt's own resend of it meets the stored version.
void StudyServiceTest::handledThenDroppedKeepsTheChange()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    const QString notebook = "/api/v1/courses/c_pharmacology/notebook";
    // 'handled_first' runs the real handler before the fault takes effect, so the save is stored
    // and only the connection is dropped.
    QCOMPARE(call("POST", "/_control/fault",
                  jq("{'method':'PUT','path':'/api/v1/courses/c_pharmacology/notebook','drop':true,"
                     "'handled_first':true}"))
                 .status,
             200);
    // The first attempt moved the notebook from version 7 to 8. The resent PUT still says 7, so
    // the answer the test finally sees is the 409 conflict.
    const Answer saved = call("PUT", notebook, jq("{'content_html':'<p>x</p>','expected_version':7}"), token);
    QCOMPARE(saved.status, 409);
    QCOMPARE(saved.detail(), "notebook_version_conflict");
    const QJsonObject stored = call("GET", notebook, {}, token).object();
    QCOMPARE(stored.value("version").toInt(), 8);
    QCOMPARE(stored.value("content_html").toString(), "<p>x</p>");
    // 'handled_first' with only a delay is refused with 422 when the fault is registered, not when
    // it would fire.
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','delay_ms':5,'handled_first':true}")).status,
             422);
}

// A gateway's 502 after the service behind it has stored the save.
void StudyServiceTest::handledThenFailedKeepsTheChange()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    const QString notebook = "/api/v1/courses/c_pharmacology/notebook";
    QCOMPARE(call("POST", "/_control/fault",
                  jq("{'method':'PUT','path':'/api/v1/courses/c_pharmacology/notebook','status':502,"
                     "'handled_first':true}"))
                 .status,
             200);
    // The caller sees the 502, yet the GET shows the save stored at version 8 with the new
    // content.
    QCOMPARE(call("PUT", notebook, jq("{'content_html':'<p>y</p>','expected_version':7}"), token).status, 502);
    const QJsonObject stored = call("GET", notebook, {}, token).object();
    QCOMPARE(stored.value("version").toInt(), 8);
    QCOMPARE(stored.value("content_html").toString(), "<p>y</p>");
}

void StudyServiceTest::heldAnswersWaitForTheirRelease()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // 'times':1 lets each fault take exactly one request. The first GET meets the 'first' hold,
    // which also carries status 418, and the next GET meets 'second'.
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','status':418,'hold':'first','times':1}")).status,
             200);
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','hold':'second','times':1}")).status, 200);
    // An empty hold name is refused with 422.
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','hold':''}")).status, 422);
    // Fires a GET without waiting and returns the reply for the test to poll.
    const auto send = [&] {
        QNetworkRequest request(QUrl(m_base + "/api/v1/me"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        return m_network.get(request);
    };
    const auto waiting = [&](const char *hold) {
        return call("GET", "/_control/holds").object().value(hold).toObject().value("waiting").toInt();
    };
    // One after the other: two connections at once could reach the service in either order.
    QNetworkReply *first = send();
    QTRY_COMPARE_WITH_TIMEOUT(waiting("first"), 1, 20000);
    QNetworkReply *second = send();
    QTRY_COMPARE_WITH_TIMEOUT(waiting("second"), 1, 20000);

    // The later request goes first when its hold is released first; the other still waits.
    QCOMPARE(call("POST", "/_control/release", jq("{'hold':'second'}")).status, 200);
    // The 20-second timeouts leave room for a slow or sanitised build, well above QTRY's default
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), 20000);
    QCOMPARE(second->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(!first->isFinished());
    QCOMPARE(waiting("first"), 1);
    QCOMPARE(call("POST", "/_control/release", jq("{'hold':'first'}")).status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(first->isFinished(), 20000);
    // The 418 of the first fault is applied only now, when that request is finally released.
    QCOMPARE(first->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 418);
    first->deleteLater();
    second->deleteLater();

    // Clearing the faults lets a held request go on.
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','hold':'third'}")).status, 200);
    QNetworkReply *third = send();
    QTRY_COMPARE_WITH_TIMEOUT(waiting("third"), 1, 20000);
    // Clearing all faults releases the held request, and it then gets the real handler's 200
    // instead of staying held.
    QCOMPARE(call("DELETE", "/_control/fault").status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(third->isFinished(), 20000);
    QCOMPARE(third->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    third->deleteLater();
}

void StudyServiceTest::changesStickUntilReset()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // Marking a notification read returns read true and a timestamp in read_at.
    const Answer read = call("POST", "/api/v1/notifications/n_cw_pharmacology_ch3/read", {}, token);
    QCOMPARE(read.status, 200);
    QCOMPARE(read.object().value("read").toBool(), true);
    QVERIFY(read.object().value("read_at").isString());
    // year_label:null clears the field rather than being ignored, as the GET below shows.
    QCOMPARE(call("PATCH", "/api/v1/me", jq("{'program':'临床药学','year_label':null}"), token).status, 200);

    const QJsonObject me = call("GET", "/api/v1/me", {}, token).object();
    QCOMPARE(me.value("program").toString(), QString::fromUtf8("临床药学"));
    QVERIFY(me.value("year_label").isNull());
    const Answer unread = call("GET", "/api/v1/notifications?unread_only=true", {}, token);
    // Three seeded unread notifications, minus the one just read, leaves 2; after the reset the
    // count is 3 again.
    QCOMPARE(unread.object().value("total").toInt(), 2);

    QCOMPARE(call("POST", "/_control/reset").status, 200);
    QCOMPARE(call("GET", "/api/v1/me", {}, token).status, 401); // issued tokens are forgotten too
    const QString fresh = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // The reset also restores the seeded program.
    QCOMPARE(call("GET", "/api/v1/me", {}, fresh).object().value("program").toString(), QString::fromUtf8("药学"));
    QCOMPARE(call("GET", "/api/v1/notifications?unread_only=true", {}, fresh).object().value("total").toInt(), 3);
}

void StudyServiceTest::assistantAnswerStreamsInOrder()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // The Prefer header asks for the reduced-motion form of the stream. This test checks only the
    // order of events, not their timing.
    const Answer answer = call("POST", "/api/v1/assistant/chat/stream",
                               jq("{'message':'半衰期和稳态有什么关系？','lesson_id':'l_pk_halflife'}"), token,
                               {{"Prefer", "reduced-motion"}, {"Accept", "text/event-stream"}});
    QCOMPARE(answer.status, 200);
    // call() returns only once the stream has ended, so the whole body is parsed in one pass.
    const QStringList got = events(answer.body);
    QVERIFY(got.size() >= 3);
    QVERIFY(got.first().startsWith("meta|"));
    QVERIFY(got.last().startsWith("done|"));
    QString text;
    // Every event between meta and done must be a delta. Their texts are joined to rebuild the
    // answer; mid(6) skips "delta|".
    for (const QString &event : got.mid(1, got.size() - 2)) {
        QVERIFY2(event.startsWith("delta|"), qPrintable(event));
        text += QJsonDocument::fromJson(event.mid(6).toUtf8()).object().value("delta").toString();
    }
    QVERIFY(text.contains(QString::fromUtf8("半衰期")));
    // mid(5) skips "done|"; the done event carries the citations and the conversation id.
    const QJsonObject done = QJsonDocument::fromJson(got.last().mid(5).toUtf8()).object();
    QVERIFY(!done.value("citations").toArray().isEmpty());

    // The exchange is kept in the course's history.
    const QJsonObject history = call("GET", "/api/v1/assistant/history?course_id=c_pharmacology", {}, token).object();
    // Two items, the question and the answer, in the conversation that the done event named.
    QCOMPARE(history.value("items").toArray().size(), 2);
    QCOMPARE(history.value("conversation").toObject().value("id"), done.value("conversation_id"));

    // A magic question ends with an "error" event.
    const QStringList failed = events(call("POST", "/api/v1/assistant/chat/stream", jq("{'message':'请触发错误'}"),
                                           token, {{"Prefer", "reduced-motion"}})
                                          .body);
    QVERIFY(!failed.isEmpty());
    QVERIFY(failed.last().startsWith("error|"));
}

void StudyServiceTest::scriptedStreamNoticesAConsumerWhoLeaves()
{
    // A UTF-8 character split across two chunks arrives whole, and a long pause follows.
    QCOMPARE(call("POST", "/_control/stream",
                  jq("{'path':'/api/v1/agent-jobs/j1/events','chunks':[{'text':'event: delta\\r\\ndata: '},"
                     "{'hex':'e8 8d','delay_ms':50},{'hex':'af'},{'text':'\\r\\n\\r\\n','delay_ms':10},"
                     "{'text':'data: late\\n\\n','delay_ms':30000}]}"))
                 .status,
             200);
    // No bearer is needed: the scripted answer is served for the path whatever the request
    // carries.
    QNetworkRequest request(QUrl(m_base + "/api/v1/agent-jobs/j1/events"));
    QNetworkReply *reply = m_network.get(request);
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // Pumps the event loop in 20 ms slices and collects bytes until the first CRLF blank line
    // arrives, giving up after 20 seconds.
    while (!received.contains("\r\n\r\n") && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        received += reply->readAll();
    }
    // The two hex chunks arrive joined with nothing in between, so the multi-byte character split
    // across them arrives whole.
    QCOMPARE(received, QByteArray("event: delta\r\ndata: \xe8\x8d\xaf\r\n\r\n"));
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), "text/event-stream");
    // The connection closes during the 30-second pause before the last chunk.
    reply->abort();
    reply->deleteLater();

    // The service sees the consumer go during the pause, well before the next chunk was due.
    QString state;
    clock.restart();
    // Polls for at most a second; the state must leave "open" long before the 30 seconds at which
    // the next chunk was due.
    while (clock.elapsed() < 1000) {
        const QJsonArray streams = call("GET", "/_control/streams").array();
        // Exactly one stream has been scripted since the reset in init().
        QCOMPARE(streams.size(), 1);
        state = streams.at(0).toObject().value("state").toString();
        if (state != "open")
            break;
        QTest::qWait(50);
    }
    QCOMPARE(state, "closed_by_client");
}

void StudyServiceTest::uploadRoundTripGivesTheAvatar()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    const QByteArray png("\x89PNG\r\n\x1a\nnot-really-a-picture");
    // The presign answer gives each file an id, an object key and an upload instruction.
    const Answer presigned =
        call("POST", "/api/v1/uploads/presign",
             jq("{'purpose':'avatar','files':[{'file_name':'我的头像.png','mime_type':'image/png','size_bytes':29}]}"),
             token);
    QCOMPARE(presigned.status, 200);
    const QJsonObject item = presigned.object().value("items").toArray().at(0).toObject();
    const QJsonObject upload = item.value("upload").toObject();
    QCOMPARE(upload.value("method").toString(), "PUT");
    QCOMPARE(upload.value("headers").toObject().value("Content-Type").toString(), "image/png");
    const QString url = upload.value("url").toString();
    // The upload goes to the service's own object store on the same origin, with the Content-Type
    // it must carry.
    QVERIFY(url.startsWith(m_base + "/_objects/"));

    // PUTs the bytes to the presigned URL with the given Content-Type and an optional bearer, and
    // returns only the status.
    auto put = [&](const QByteArray &type, const QString &bearer) {
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Content-Type", type);
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        QNetworkReply *reply = m_network.put(request, png);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    };
    QCOMPARE(put("image/png", token), 403); // the bearer never reaches the object store
    // A Content-Type other than the presigned image/png is refused with 403.
    QCOMPARE(put("image/jpeg", QString()), 403);
    // Completing before any PUT has succeeded fails with uploaded_object_not_found, because no
    // bytes are stored yet.
    QCOMPARE(call("POST", "/api/v1/uploads/complete",
                  QJsonDocument(QJsonObject{{"object_ids", QJsonArray{item.value("id")}}}).toJson(), token)
                 .detail(),
             "uploaded_object_not_found");
    // The matching type and no bearer: only now does the store accept the bytes.
    QCOMPARE(put("image/png", QString()), 200);

    const Answer completed =
        call("POST", "/api/v1/uploads/complete",
             QJsonDocument(QJsonObject{{"object_ids", QJsonArray{item.value("id")}}}).toJson(), token);
    QCOMPARE(completed.status, 200);
    QCOMPARE(completed.object().value("items").toArray().at(0).toObject().value("state").toString(), "completed");

    const Answer profile = call("PUT", "/api/v1/me/profile",
                                QJsonDocument(QJsonObject{{"name", QString::fromUtf8("林知夏")},
                                                          {"avatar_object_id", item.value("id")},
                                                          {"mark_complete", true}})
                                    .toJson(),
                                token);
    QCOMPARE(profile.status, 200);
    // avatar_url is an absolute URL, which call() uses unchanged.
    const Answer avatar = call("GET", profile.object().value("avatar_url").toString());
    QCOMPARE(avatar.status, 200);
    QCOMPARE(avatar.body, png);

    const Answer signedLink =
        call("POST", "/api/v1/uploads/sign",
             QJsonDocument(QJsonObject{{"object_key", item.value("object_key")}}).toJson(), token);
    // The signed read link serves the stored bytes. Any change to the link, here one extra
    // character at its end, gives 403.
    QCOMPARE(call("GET", signedLink.object().value("url").toString()).body, png);
    QCOMPARE(call("GET", signedLink.object().value("url").toString() + "0").status, 403);

    // The object store's requests are logged.
    bool logged = false;
    // Object-store requests are logged with their /_objects/ paths, next to the API calls.
    for (const QJsonValue &entry : call("GET", "/_control/log").array())
        logged = logged || entry.toObject().value("path").toString().startsWith("/_objects/");
    QVERIFY(logged);
}

void StudyServiceTest::quizAndReviewGradesStick()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // Answer index 2 grades as correct for this seeded item.
    const Answer graded = call("POST", "/api/v1/lessons/l_pk_halflife/quiz-attempts",
                               jq("{'quiz_item_id':'q_pk_2','answer':2,'used_hint':false}"), token);
    QCOMPARE(graded.status, 200);
    QCOMPARE(graded.object().value("correct").toBool(), true);
    const QJsonArray quiz = call("GET", "/api/v1/lessons/l_pk_halflife", {}, token).object().value("quiz").toArray();
    bool seen = false;
    // The lesson's quiz now carries the viewer's attempt on that item, with the grade stored.
    for (const QJsonValue &item : quiz) {
        if (item.toObject().value("id") == "q_pk_2")
            seen = item.toObject().value("viewer_attempt").toObject().value("correct").toBool();
    }
    QVERIFY(seen);

    const QJsonArray due = call("GET", "/api/v1/review/today?limit=20", {}, token).object().value("items").toArray();
    QVERIFY(!due.isEmpty());
    const QJsonObject card = due.at(0).toObject();
    // Grades the first due card as "good". Answer 0 is sent without checking whether it is
    // correct.
    QJsonObject grade{{"knowledge_point_id", card.value("knowledge_point_id")},
                      {"quiz_item_id", card.value("quiz_item_id")},
                      {"answer", 0},
                      {"used_hint", false},
                      {"self_grade", "good"}};
    QCOMPARE(call("POST", "/api/v1/review/attempts", QJsonDocument(grade).toJson(), token).status, 200);
    const QJsonArray after = call("GET", "/api/v1/review/today?limit=20", {}, token).object().value("items").toArray();
    // The graded card leaves today's list, so the list is one shorter and starts with another
    // card.
    QCOMPARE(after.size(), due.size() - 1);
    QVERIFY(after.at(0).toObject().value("id") != card.value("id"));
}

void StudyServiceTest::libraryAndCommunityChangesStick()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // Reads deadlines_open from the dashboard each time it is called, so counts taken before and
    // after a change can be compared.
    auto openDeadlines = [&] {
        return call("GET", "/api/v1/dashboard", {}, token)
            .object()
            .value("stats")
            .toObject()
            .value("deadlines_open")
            .toInt();
    };
    const int openBefore = openDeadlines();
    const Answer done = call("PATCH", "/api/v1/deadlines/dl_medchem_prelab/personal-state",
                             jq("{'personal_state':'completed'}"), token);
    QCOMPARE(done.object().value("personal_state").toString(), "completed");
    // Marking one deadline completed lowers the open count by exactly one.
    QCOMPARE(openDeadlines(), openBefore - 1);
    const QJsonArray completed =
        call("GET", "/api/v1/deadlines?personal_state=completed", {}, token).object().value("items").toArray();
    QVERIFY(std::any_of(completed.begin(), completed.end(),
                        [](const QJsonValue &d) { return d.toObject().value("id") == "dl_medchem_prelab"; }));

    // expected_version 7 matches the seeded notebook, so the save is stored as version 8; sending
    // 7 again then conflicts.
    const Answer saved = call("PUT", "/api/v1/courses/c_pharmacology/notebook",
                              jq("{'content_html':'<p>Vd = X/C</p>','expected_version':7}"), token);
    QCOMPARE(saved.object().value("version").toInt(), 8);
    QCOMPARE(call("PUT", "/api/v1/courses/c_pharmacology/notebook",
                  jq("{'content_html':'<p>older</p>','expected_version':7}"), token)
                 .detail(),
             "notebook_version_conflict");
    const Answer pdf = call("GET", "/api/v1/courses/c_pharmacology/notebook.pdf", {}, token);
    QCOMPARE(pdf.status, 200);
    // The PDF export shows the text just saved, not the seeded one.
    QVERIFY(pdf.body.startsWith("%PDF-") && pdf.body.contains("Vd = X/C"));

    const QString likes = "/api/v1/posts/p_study_group_pharm/likes";
    // A like is a set membership: POST makes the count 2, a repeated POST leaves it at 2, and
    // DELETE brings it back to 1.
    const QJsonObject liked = call("POST", likes, {}, token).object();
    QCOMPARE(liked.value("active").toBool(), true);
    QCOMPARE(liked.value("count").toInt(), 2);
    QCOMPARE(call("POST", likes, {}, token).object().value("count").toInt(), 2); // a like counts once
    QCOMPARE(call("DELETE", likes, {}, token).object().value("count").toInt(), 1);

    const Answer reply =
        call("POST", "/api/v1/posts",
             jq("{'body':'我也来','visibility':'public','reply_to_id':'p_exam_tips','media':[]}"), token);
    QCOMPARE(reply.status, 200);
    const QJsonObject post = call("GET", "/api/v1/posts/p_exam_tips", {}, token).object();
    // The new reply raises the post's reply count and is listed among its replies.
    QCOMPARE(post.value("counts").toObject().value("replies").toInt(), 1);
    QCOMPARE(post.value("replies").toArray().at(0).toObject().value("id"), reply.object().value("id"));

    // Seeded replies read oldest first too, and the feed lists the newest post first.
    QStringList seededReplies;
    for (const QJsonValue &r : call("GET", "/api/v1/posts/p_hplc_notes", {}, token).object().value("replies").toArray())
        seededReplies << r.toObject().value("id").toString();
    QCOMPARE(seededReplies, (QStringList{"r_hplc_31", "r_hplc_32"}));
    QStringList times;
    for (const QJsonValue &p :
         call("GET", "/api/v1/feed?mode=recommended", {}, token).object().value("items").toArray())
        times << p.toObject().value("created_at").toString();
    QStringList newestFirst = times;
    // std::greater sorts in descending order. Timestamps in one format compare as text in time
    // order, so equality means the feed lists the newest post first.
    std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
    QCOMPARE(times, newestFirst);
}

void StudyServiceTest::aiCorrespondentRepliesAfterAPause()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    const Answer sent = call("POST", "/api/v1/threads/t_orvane_ai/messages", jq("{'body':'半衰期怎么算？'}"), token);
    QCOMPARE(sent.status, 200);
    // The reply is not part of the send answer; it is queued, so the test polls for it.
    QCOMPARE(sent.object().value("ai_reply").toObject().value("state").toString(), "queued");
    const QJsonValue sentId = sent.object().value("id");

    QJsonObject mine;
    QJsonObject last;
    QElapsedTimer clock;
    clock.start();
    // Polls every 200 ms, for up to 20 seconds, until the thread's last message comes from the AI
    // sender id.
    while (clock.elapsed() < 20000 && last.value("sender_id") != "orvane-intelligence") {
        QTest::qWait(200);
        const QJsonArray items =
            call("GET", "/api/v1/threads/t_orvane_ai/messages", {}, token).object().value("items").toArray();
        last = items.last().toObject();
        // Keeps the latest copy of the sent message, whose ai_reply must end up pointing at the
        // reply.
        for (const QJsonValue &item : items)
            if (item.toObject().value("id") == sentId)
                mine = item.toObject();
    }
    QCOMPARE(last.value("sender_id").toString(), "orvane-intelligence");
    QVERIFY(last.value("body").toString().contains(QString::fromUtf8("半衰期")));
    QCOMPARE(mine.value("ai_reply").toObject().value("reply_id"), last.value("id"));
}

void StudyServiceTest::moodleSyncRunsAndShowsOnTheDashboard()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // While the sync is paused, a sync request fails with moodle_sync_paused; after unpausing it
    // starts.
    QCOMPARE(call("PATCH", "/api/v1/integrations/moodle", jq("{'paused':true}"), token).status, 200);
    QCOMPARE(call("POST", "/api/v1/integrations/moodle/sync", {}, token).detail(), "moodle_sync_paused");
    QCOMPARE(call("PATCH", "/api/v1/integrations/moodle", jq("{'paused':false}"), token).status, 200);
    const Answer started = call("POST", "/api/v1/integrations/moodle/sync", {}, token);
    // Any 2xx status counts as started.
    QVERIFY(started.status >= 200 && started.status < 300);
    const QJsonObject job =
        call("GET", "/api/v1/dashboard", {}, token).object().value("moodle").toObject().value("job").toObject();
    // The job is read right after it started, so either early state is accepted.
    QVERIFY(job.value("state") == "queued" || job.value("state") == "running");

    QCOMPARE(call("DELETE", "/api/v1/integrations/moodle", {}, token).status, 204);
    const QJsonObject link = call("GET", "/api/v1/integrations/moodle", {}, token).object();
    // toBool(true) again makes a missing key fail instead of reading as false.
    QCOMPARE(link.value("connected").toBool(true), false);
    QCOMPARE(call("GET", "/api/v1/integrations/moodle/courses", {}, token).detail(), "moodle_not_connected");
}

void StudyServiceTest::dashboardWeekAndDueCardsFollowTheState()
{
    // The week's days carry the short weekday labels, Monday first, for the seeded student and
    // for a new one alike.
    const QStringList labels{"一", "二", "三", "四", "五", "六", "日"};
    for (const char *email : {"linzhixia@stu.fengda.edu.cn", "newcomer@stu.fengda.edu.cn"}) {
        const QString token = issueTokens(email).value("access_token").toString();
        const QJsonArray days =
            call("GET", "/api/v1/dashboard", {}, token).object().value("week").toObject().value("days").toArray();
        QStringList seen;
        for (const QJsonValue &day : days)
            seen << day.toObject().value("label").toString();
        QCOMPARE(seen, labels);
    }

    // A graded card leaves the due count and counts as today's attempt.
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    const auto dashboard = [&] { return call("GET", "/api/v1/dashboard", {}, token).object(); };
    // Returns -1 when no day is marked is_today, so a missing today fails the comparison below.
    const auto todaysAttempts = [](const QJsonObject &board) {
        for (const QJsonValue &day : board.value("week").toObject().value("days").toArray())
            if (day.toObject().value("is_today").toBool())
                return day.toObject().value("attempts").toInt();
        return -1;
    };
    const QJsonObject before = dashboard();
    const int dueBefore = before.value("stats").toObject().value("reviews_due").toInt();
    QVERIFY(dueBefore > 0);
    // limit=1 asks for only the first due card.
    const QJsonObject card =
        call("GET", "/api/v1/review/today?limit=1", {}, token).object().value("items").toArray().at(0).toObject();
    QJsonObject grade{{"knowledge_point_id", card.value("knowledge_point_id")},
                      {"quiz_item_id", card.value("quiz_item_id")},
                      {"answer", 0},
                      {"used_hint", false},
                      {"self_grade", "good"}};
    QCOMPARE(call("POST", "/api/v1/review/attempts", QJsonDocument(grade).toJson(), token).status, 200);
    const QJsonObject after = dashboard();
    QCOMPARE(after.value("stats").toObject().value("reviews_due").toInt(), dueBefore - 1);
    QCOMPARE(todaysAttempts(after), todaysAttempts(before) + 1);
}

QList<QJsonObject> StudyServiceTest::readJobEvents(const QString &jobId, const QString &token, bool reducedMotion,
                                                   const std::function<void(const QJsonObject &)> &onEvent)
{
    QNetworkRequest request(QUrl(m_base + "/api/v1/agent-jobs/" + jobId + "/events"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (reducedMotion)
        request.setRawHeader("Prefer", "reduced-motion");
    QNetworkReply *reply = m_network.get(request);
    QList<QJsonObject> seen;
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    // Appends what has arrived and cuts off each complete event at a "\n\n", keeping any partial
    // event in pending for the next round. Only "message" events are parsed; mid(8) skips
    // "message|".
    auto take = [&] {
        pending += reply->readAll();
        qsizetype end;
        while ((end = pending.indexOf("\n\n")) >= 0) {
            // The block keeps its trailing "\n\n", so events() sees the blank line that ends it.
            const QByteArray block = pending.left(end + 2);
            pending.remove(0, end + 2);
            for (const QString &event : events(block)) {
                if (!event.startsWith("message|"))
                    continue;
                seen << QJsonDocument::fromJson(event.mid(8).toUtf8()).object();
                if (onEvent)
                    onEvent(seen.last());
            }
        }
    };
    // A paced run can take many seconds, so the limit is 60 seconds, far above call()'s 10.
    while (!reply->isFinished() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        take();
    }
    // One last read after the reply finished picks up bytes that arrived together with the end.
    take();
    // On failure, QVERIFY2 returns from the function it is in. Wrapping it in a lambda keeps that
    // return out of this function, which returns a value; callers check
    // QTest::currentTestFailed().
    [&] { QVERIFY2(reply->isFinished(), "the stream did not end"); }();
    reply->deleteLater();
    return seen;
}

void StudyServiceTest::checkDraftLesson(const QJsonObject &content)
{
    const QJsonArray assets = content.value("assets").toArray();
    const QJsonArray sections = content.value("sections").toArray();
    QVERIFY(!assets.isEmpty());
    // An index must be a JSON number in [0, assets.size()). With three assets, 2 passes and 3
    // fails.
    auto figure = [&](const QJsonValue &index) {
        QVERIFY2(index.isDouble() && index.toInt() >= 0 && index.toInt() < assets.size(), "figure index out of range");
    };
    // One section of each layout that generated lessons use.
    bool originalPage = false, knowledgeUnit = false, trailingFigure = false, foldedWithoutHeading = false;
    for (const QJsonValue &value : sections) {
        const QJsonObject section = value.toObject();
        const QString layout = section.value("layout").toString();
        if (layout == "original_page" && section.contains("image_index")) {
            figure(section.value("image_index"));
            originalPage = true;
        } else if (layout == "knowledge_unit") {
            for (const QJsonValue &block : section.value("blocks").toArray()) {
                if (block.toObject().contains("page_reference_index")) {
                    figure(block.toObject().value("page_reference_index"));
                    knowledgeUnit = true;
                }
            }
        } else if (layout.isEmpty() && section.contains("image_index") && section.contains("heading")) {
            figure(section.value("image_index"));
            trailingFigure = true;
        }
        // A collapsed section without a heading counts whatever its layout is.
        if (section.value("collapsed").toBool() && !section.contains("heading"))
            foldedWithoutHeading = true;
    }
    QVERIFY(originalPage);
    QVERIFY(knowledgeUnit);
    QVERIFY(trailingFigure);
    QVERIFY(foldedWithoutHeading);
    // Every figure is a file of the object store on this host (the client loads media from there only).
    for (const QJsonValue &value : assets) {
        const QString url = value.toObject().value("url").toString();
        QVERIFY2(url.startsWith(m_base + "/_objects/"), qPrintable(url));
        const Answer picture = call("GET", url);
        QCOMPARE(picture.status, 200);
        // The body must start with the PNG signature bytes.
        QVERIFY(picture.body.startsWith("\x89PNG"));
    }
}

void StudyServiceTest::agentRunPlaysAsItStreams_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<QStringList>("announced"); // artifact types, in the order their events come

    const QStringList all{"knowledge_outline", "visual_audit", "lesson_draft"};
    // Rows give how the job is started, whether the stream is paced, and which artifact types its
    // events announce.
    QTest::newRow("standard thread, at the usual pace") << "standard" << true << all;
    QTest::newRow("guided message, reduced motion") << "guided" << false << all;
    QTest::newRow("retry of a failed job") << "retry" << false << all;
    // The seeded job is already running, so only the artifact still to come is announced.
    QTest::newRow("seeded job in mid-run, at the usual pace") << "seeded" << true << QStringList{"lesson_draft"};
}

void StudyServiceTest::agentRunPlaysAsItStreams()
{
    QFETCH(QString, start);
    QFETCH(bool, paced);
    QFETCH(QStringList, announced);

    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    QString threadId;
    // Each start gives a thread whose latest job has not yet played: a new standard thread, a
    // guided thread started by a message, a retry of the failed job, or the seeded running one.
    if (start == "standard") {
        const Answer created = call("POST", "/api/v1/agent-threads",
                                    jq("{'logical_courseware_id':'lc_pharm_ch4','mode':'standard'}"), token);
        QCOMPARE(created.status, 200);
        threadId = created.object().value("id").toString();
    } else if (start == "guided") {
        const Answer created = call("POST", "/api/v1/agent-threads",
                                    jq("{'logical_courseware_id':'lc_biochem_ch8','mode':'guided'}"), token);
        // A guided thread has no job until a message asks to start generation.
        QVERIFY(created.object().value("latest_job").isNull());
        threadId = created.object().value("id").toString();
        QCOMPARE(call("POST", "/api/v1/agent-threads/" + threadId + "/messages",
                      jq("{'message':'侧重糖酵解','start_generation':true}"), token)
                     .status,
                 200);
    } else if (start == "retry") {
        threadId = "at_analysis_ch6";
        QCOMPARE(call("POST", "/api/v1/agent-jobs/job_analysis_ch6/retry", {}, token).status, 200);
    } else {
        threadId = "at_pharm_ch5";
    }
    auto job = [&] {
        return call("GET", "/api/v1/agent-threads/" + threadId, {}, token).object().value("latest_job").toObject();
    };
    auto artifactIds = [](const QJsonObject &job) {
        QStringList ids;
        for (const QJsonValue &artifact : job.value("artifacts").toArray())
            ids << artifact.toObject().value("id").toString();
        return ids;
    };
    const QJsonObject before = job();
    const QString jobId = before.value("id").toString();
    // Nothing of the run happens before its stream plays it.
    QCOMPARE(before.value("state").toString(), start == "seeded" ? "running" : "queued");
    // The draft artifact's id is the job id with "_draft" appended.
    QVERIFY(!artifactIds(before).contains(jobId + "_draft"));

    // While the stream plays, a refetch finds at least what the events announced so far, and the
    // progress only rises.
    QStringList announcedIds;
    QStringList completedStages;
    int lastProgress = before.value("progress").toInt();
    int reads = 0;
    // Reduced motion is requested exactly when the row is not paced.
    const QList<QJsonObject> got = readJobEvents(jobId, token, !paced, [&](const QJsonObject &event) {
        const QString type = event.value("event_type").toString();
        const QJsonObject data = event.value("data").toObject();
        if (type == "artifact_updated")
            announcedIds << data.value("artifact_id").toString();
        if (type == "stage_completed")
            completedStages << data.value("stage").toString();
        // Only paced runs refetch, and only after artifact and stage events, so each refetch
        // happens while the stream is still going.
        if (!paced || (type != "artifact_updated" && type != "stage_completed"))
            return;
        const QJsonObject now = job();
        ++reads;
        const QString state = now.value("state").toString();
        QVERIFY2(state == "running" || state == "awaiting_approval", qPrintable(state));
        const QStringList ids = artifactIds(now);
        for (const QString &id : announcedIds)
            QVERIFY2(ids.contains(id), qPrintable(id));
        // Once the job awaits approval, the draft must already be among its artifacts.
        if (state == "awaiting_approval")
            QVERIFY(ids.contains(jobId + "_draft"));
        for (const QJsonValue &stage : now.value("stages").toArray())
            if (completedStages.contains(stage.toObject().value("stage_name").toString()))
                QCOMPARE(stage.toObject().value("state").toString(), "succeeded");
        // Progress may stay the same between refetches but never falls.
        QVERIFY(now.value("progress").toInt() >= lastProgress);
        lastProgress = now.value("progress").toInt();
    });
    // A failed check inside the callback returns only from the lambda, so the test stops here
    // instead of checking further on a broken run.
    if (QTest::currentTestFailed())
        return;
    // A paced run must allow at least three refetches in the middle of the stream.
    QVERIFY(!paced || reads >= 3);

    QVERIFY(!got.isEmpty());
    // The seeded job resumes mid-run, so its stream starts at stage_started rather than
    // run_created.
    QCOMPARE(got.first().value("event_type").toString(), start == "seeded" ? "stage_started" : "run_created");
    QCOMPARE(got.last().value("event_type").toString(), "approval_required");
    QStringList announcedTypes;
    for (const QJsonObject &event : got) {
        const QJsonObject data = event.value("data").toObject();
        if (event.value("event_type") == "artifact_updated") {
            // Titled by its type in the run record: the data name no stage.
            QVERIFY(!data.contains("stage"));
            announcedTypes << data.value("artifact_type").toString();
        } else {
            // Every event that is not about an artifact names its stage as text.
            QVERIFY(data.value("stage").isString());
        }
    }
    QCOMPARE(announcedTypes, announced);

    // Once the stream has ended, the run has reached the approval.
    const QJsonObject thread = call("GET", "/api/v1/agent-threads/" + threadId, {}, token).object();
    const QJsonObject end = thread.value("latest_job").toObject();
    QCOMPARE(end.value("state").toString(), "awaiting_approval");
    QCOMPARE(end.value("approval_state").toString(), "pending");
    QCOMPARE(end.value("current_stage").toString(), "preview");
    // Progress rests at 90 while the run waits for approval.
    QCOMPARE(end.value("progress").toInt(), 90);
    QCOMPARE(thread.value("state").toString(), "awaiting_approval");
    QStringList types;
    QJsonObject draft;
    for (const QJsonValue &value : end.value("artifacts").toArray()) {
        types << value.toObject().value("artifact_type").toString();
        if (types.last() == "lesson_draft")
            draft = value.toObject().value("content").toObject();
    }
    QCOMPARE(types, (QStringList{"knowledge_outline", "visual_audit", "lesson_draft"}));
    for (const QJsonValue &stage : end.value("stages").toArray()) {
        const QString name = stage.toObject().value("stage_name").toString();
        // preview waits for approval, publish is still pending, and every stage before them
        // succeeded.
        QCOMPARE(stage.toObject().value("state").toString(), name == "preview"   ? "awaiting_approval"
                                                             : name == "publish" ? "pending"
                                                                                 : "succeeded");
    }
    // The draft artifact nests the lesson itself under its own "content" key.
    checkDraftLesson(draft.value("content").toObject());
    QVERIFY(!draft.value("knowledge_points").toArray().isEmpty());

    // Played once: a later stream only tells where the job stands.
    const QList<QJsonObject> again = readJobEvents(jobId, token, true);
    // A second stream of the same job replays nothing and gives only the event for where the job
    // now stands.
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first().value("event_type").toString(), "approval_required");
}

void StudyServiceTest::stoppedJobsTellWhereTheyStand_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("eventType");
    QTest::addColumn<QString>("state");

    // Each row is a seeded job that has stopped, with the single event its stream gives and the
    // state its thread lists.
    QTest::newRow("awaiting approval") << "job_medchem_ch9"
                                       << "approval_required"
                                       << "awaiting_approval";
    QTest::newRow("failed") << "job_analysis_ch6"
                            << "error"
                            << "failed";
    QTest::newRow("succeeded") << "job_pharm_ch3"
                               << "done"
                               << "succeeded";
}

void StudyServiceTest::stoppedJobsTellWhereTheyStand()
{
    QFETCH(QString, jobId);
    QFETCH(QString, eventType);
    QFETCH(QString, state);

    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // Reduced motion is requested because only the content and count of the events matter here.
    const QList<QJsonObject> got = readJobEvents(jobId, token, true);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().value("event_type").toString(), eventType);
    const QJsonArray threads = call("GET", "/api/v1/agent-threads", {}, token).object().value("items").toArray();
    bool found = false;
    // The job is looked for among the threads' latest jobs, and it must be found at least once.
    for (const QJsonValue &thread : threads) {
        const QJsonObject job = thread.toObject().value("latest_job").toObject();
        if (job.value("id") != jobId)
            continue;
        found = true;
        QCOMPARE(job.value("state").toString(), state);
    }
    QVERIFY(found);
}

void StudyServiceTest::publishingTurnsTheDraftIntoTheLesson()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    QJsonObject draft;
    const QJsonObject job =
        call("GET", "/api/v1/agent-threads/at_medchem_ch9", {}, token).object().value("latest_job").toObject();
    for (const QJsonValue &artifact : job.value("artifacts").toArray())
        if (artifact.toObject().value("artifact_type") == "lesson_draft")
            draft = artifact.toObject().value("content").toObject();
    // The seeded draft must pass the same layout and figure checks as a generated draft before it
    // is published.
    checkDraftLesson(draft.value("content").toObject());
    // A failed draft check would make the publishing checks meaningless, so the test stops here.
    if (QTest::currentTestFailed())
        return;

    const Answer published = call("POST", "/api/v1/agent-jobs/job_medchem_ch9/publish", {}, token);
    QCOMPARE(published.status, 200);
    QCOMPARE(published.object().value("state").toString(), "succeeded");
    const QString lessonId = published.object().value("result_lesson_id").toString();
    QVERIFY(!lessonId.isEmpty());

    const Answer lesson = call("GET", "/api/v1/lessons/" + lessonId, {}, token);
    QCOMPARE(lesson.status, 200);
    // The lesson's content equals the draft's content exactly. Its knowledge points keep the
    // drafted titles in order, and each now has an id.
    QCOMPARE(lesson.object().value("content").toObject(), draft.value("content").toObject());
    QStringList points;
    for (const QJsonValue &point : lesson.object().value("knowledge_points").toArray()) {
        QVERIFY(!point.toObject().value("id").toString().isEmpty());
        points << point.toObject().value("title").toString();
    }
    QStringList drafted;
    for (const QJsonValue &point : draft.value("knowledge_points").toArray())
        drafted << point.toObject().value("title").toString();
    QCOMPARE(points, drafted);

    const QJsonObject thread = call("GET", "/api/v1/agent-threads/at_medchem_ch9", {}, token).object();
    // Publishing completes the thread and links the new lesson to its courseware; a second publish
    // is refused with 409.
    QCOMPARE(thread.value("state").toString(), "completed");
    QCOMPARE(thread.value("courseware").toObject().value("lesson").toObject().value("id").toString(), lessonId);
    // Published once.
    QCOMPARE(call("POST", "/api/v1/agent-jobs/job_medchem_ch9/publish", {}, token).status, 409);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which is enough for the network manager and the
// local event loops.
QTEST_GUILESS_MAIN(StudyServiceTest)
#include "tst_studyservice.moc"
