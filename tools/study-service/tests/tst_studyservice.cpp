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

namespace {

// JSON written with single quotes, so that the table stays readable.
QByteArray jq(const char *text)
{
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return bytes;
}

struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    // The error code of {"detail": "code"} or {"detail": {"code": ...}}.
    QString detail() const
    {
        const QJsonValue detail = object().value("detail");
        return detail.isObject() ? detail.toObject().value("code").toString() : detail.toString();
    }
};

} // namespace

class StudyServiceTest : public QObject {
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
    void droppedConnectionGivesNoAnswer();
    void changesStickUntilReset();

private:
    // `body` null: the request carries no body at all (no Content-Length either).
    Answer call(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray(),
                const QString &token = QString());
    QJsonObject issueTokens(const QString &email);

    QProcess m_service;
    QString m_base;
    QNetworkAccessManager m_network;
};

void StudyServiceTest::initTestCase()
{
    m_service.setProgram(QStringLiteral(STUDY_SERVICE_PATH));
    m_service.setArguments({"--port", "0", "--exit-with-parent"});
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start();
    QVERIFY(m_service.waitForStarted(5000));
    QVERIFY(m_service.waitForReadyRead(5000));
    const QByteArray line = m_service.readLine().trimmed();
    QVERIFY2(line.startsWith("listening on "), line.constData());
    const int port = line.mid(int(qstrlen("listening on "))).toInt();
    QVERIFY(port > 0);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void StudyServiceTest::cleanupTestCase()
{
    m_service.terminate();
    QVERIFY(m_service.waitForFinished(5000));
    QCOMPARE(m_service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_service.exitCode(), 0);
    // Only the one ready line ever goes to stdout.
    QCOMPARE(m_service.readAllStandardOutput(), QByteArray());
}

void StudyServiceTest::init()
{
    QCOMPARE(call("POST", "/_control/reset").status, 200);
}

Answer StudyServiceTest::call(const QByteArray &method, const QString &path, const QByteArray &body,
                              const QString &token)
{
    QNetworkRequest request(QUrl(m_base + path));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!body.isNull())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("X-Request-ID", QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper());
    QNetworkReply *reply = body.isNull() ? m_network.sendCustomRequest(request, method)
                                         : m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    reply->abort();
    reply->deleteLater();
    return answer;
}

QJsonObject StudyServiceTest::issueTokens(const QString &email)
{
    const QJsonObject request{{"email", email}};
    return call("POST", "/_control/issue-tokens", QJsonDocument(request).toJson(QJsonDocument::Compact)).object();
}

void StudyServiceTest::answers_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token"); // "signed-in" stands for a freshly issued access token
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    const QString signedIn = "signed-in";
    QTest::newRow("me without a token") << QByteArray("GET") << "/api/v1/me" << "" << QByteArray() << 401
                                        << "session_expired";
    QTest::newRow("me with an unknown token")
        << QByteArray("GET") << "/api/v1/me" << "oat_unknown" << QByteArray() << 401 << "session_expired";
    QTest::newRow("code for an address outside the school")
        << QByteArray("POST") << "/api/v1/auth/email/send-code" << "" << jq("{'email':'a@gmail.com'}") << 422
        << "school_email_required";
    QTest::newRow("code for a staff address")
        << QByteArray("POST") << "/api/v1/auth/email/send-code" << "" << jq("{'email':'Wang@FENGDA.edu.cn'}") << 200
        << "";
    QTest::newRow("verify without a code sent")
        << QByteArray("POST") << "/api/v1/auth/email/verify-code" << ""
        << jq("{'email':'linzhixia@stu.fengda.edu.cn','code':'246810','device_name':'d','client_type':'macos'}")
        << 400 << "invalid_or_expired_code";
    QTest::newRow("refresh with an unknown token")
        << QByteArray("POST") << "/api/v1/auth/refresh" << ""
        << jq("{'refresh_token':'ort_unknown','client_type':'macos'}") << 401 << "session_expired";
    QTest::newRow("body that is not JSON") << QByteArray("PATCH") << "/api/v1/me" << signedIn
                                           << QByteArray("not json") << 422 << "invalid_request";
    QTest::newRow("unknown notification, id encoded as one segment")
        << QByteArray("POST") << "/api/v1/notifications/n_dm_zhouyiming%2Fx/read" << signedIn << QByteArray() << 404
        << "notification_not_found";
    QTest::newRow("logout with no body at all")
        << QByteArray("POST") << "/api/v1/auth/logout" << signedIn << QByteArray() << 204 << "";
    QTest::newRow("unknown path") << QByteArray("GET") << "/api/v1/nowhere" << signedIn << QByteArray() << 404
                                  << "not_found";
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

    if (token == "signed-in")
        token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    QElapsedTimer clock;
    clock.start();
    const Answer answer = call(method, path, body, token);
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.detail(), detail);
    QVERIFY2(clock.elapsed() < 2000, "the answer took long: the body was probably waited for");
}

void StudyServiceTest::signInWithCode()
{
    const QByteArray email = jq("{'email':'new.student@stu.fengda.edu.cn'}");
    const Answer sent = call("POST", "/api/v1/auth/email/send-code", email);
    QCOMPARE(sent.status, 200);
    QCOMPARE(sent.object().value("accepted").toBool(), true);
    QCOMPARE(sent.object().value("masked_email").toString(), "ne*********@stu.fengda.edu.cn");
    const QString code = sent.object().value("dev_code").toString();
    QVERIFY(!code.isEmpty());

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
    QCOMPARE(verify(code + "0").status, 400);
    const Answer tokens = verify(code);
    QCOMPARE(tokens.status, 200);
    const QJsonObject user = tokens.object().value("user").toObject();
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

    QCOMPARE(call("POST", "/_control/expire-access-tokens").status, 200);
    QCOMPARE(me(first), 401);
    const Answer rotated = refresh(first);
    QCOMPARE(rotated.status, 200);
    const QJsonObject second = rotated.object();
    QCOMPARE(second.value("user").toObject().value("name").toString(), QString::fromUtf8("林知夏"));
    QCOMPARE(me(second), 200);
    QCOMPARE(refresh(first).status, 401); // the old refresh token is spent

    QCOMPARE(call("POST", "/api/v1/auth/logout", {}, second.value("access_token").toString()).status, 204);
    QCOMPARE(me(second), 401);
    QCOMPARE(refresh(second).status, 401);
}

void StudyServiceTest::faultsAnswerFirstAndTheLogKeepsEverything()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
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
    const Answer real = call("GET", "/api/v1/notifications?unread_only=false", {}, token);
    QCOMPARE(real.status, 200);
    QCOMPARE(real.object().value("items").toArray().size(), 5);
    const Answer raw = call("GET", "/api/v1/me", {}, token);
    QCOMPARE(raw.status, 200);
    QCOMPARE(raw.body, QByteArray("not json"));
    QCOMPARE(call("PATCH", "/api/v1/me", jq("{'bio':'x'}"), token).status, 200);

    const QJsonArray log = call("GET", "/_control/log").array();
    QCOMPARE(log.size(), 5); // control calls are not logged
    const QJsonObject first = log.at(0).toObject();
    QCOMPARE(first.value("method").toString(), "GET");
    QCOMPARE(first.value("path").toString(), "/api/v1/notifications");
    QCOMPARE(first.value("query").toString(), "unread_only=false");
    QCOMPARE(first.value("headers").toObject().value("authorization").toString(), "Bearer " + token);
    QVERIFY(!first.value("headers").toObject().contains("REMOTE_ADDR"));
    const QJsonObject last = log.at(4).toObject();
    QCOMPARE(last.value("method").toString(), "PATCH");
    QCOMPARE(last.value("body").toString(), QString::fromUtf8(jq("{'bio':'x'}")));
    QCOMPARE(last.value("headers").toObject().value("content-type").toString(), "application/json");

    QCOMPARE(call("DELETE", "/_control/log").status, 200);
    QCOMPARE(call("GET", "/_control/log").array().size(), 0);
}

void StudyServiceTest::droppedConnectionGivesNoAnswer()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    // One use is enough although Qt resends a request whose connection closed unanswered.
    QCOMPARE(call("POST", "/_control/fault", jq("{'path':'/api/v1/me','drop':true}")).status, 200);
    const Answer dropped = call("GET", "/api/v1/me", {}, token);
    QCOMPARE(dropped.status, 0);
    QVERIFY(dropped.error != QNetworkReply::NoError);
    QVERIFY(dropped.error != QNetworkReply::TimeoutError);

    QCOMPARE(call("GET", "/api/v1/me", {}, token).status, 200);
}

void StudyServiceTest::changesStickUntilReset()
{
    const QString token = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    const Answer read = call("POST", "/api/v1/notifications/n_cw_pharmacology_ch3/read", {}, token);
    QCOMPARE(read.status, 200);
    QCOMPARE(read.object().value("read").toBool(), true);
    QVERIFY(read.object().value("read_at").isString());
    QCOMPARE(call("PATCH", "/api/v1/me", jq("{'program':'临床药学','year_label':null}"), token).status, 200);

    const QJsonObject me = call("GET", "/api/v1/me", {}, token).object();
    QCOMPARE(me.value("program").toString(), QString::fromUtf8("临床药学"));
    QVERIFY(me.value("year_label").isNull());
    const Answer unread = call("GET", "/api/v1/notifications?unread_only=true", {}, token);
    QCOMPARE(unread.object().value("total").toInt(), 2);

    QCOMPARE(call("POST", "/_control/reset").status, 200);
    QCOMPARE(call("GET", "/api/v1/me", {}, token).status, 401); // issued tokens are forgotten too
    const QString fresh = issueTokens("linzhixia@stu.fengda.edu.cn").value("access_token").toString();
    QCOMPARE(call("GET", "/api/v1/me", {}, fresh).object().value("program").toString(), QString::fromUtf8("药学"));
    QCOMPARE(call("GET", "/api/v1/notifications?unread_only=true", {}, fresh).object().value("total").toInt(), 3);
}

QTEST_GUILESS_MAIN(StudyServiceTest)
#include "tst_studyservice.moc"
