#pragma once

#include "model/AccountRecords.h"
#include "model/JsonCoding.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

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
    // Queues one fault: {"method","path","status","body","delay_ms","times","drop",...}.
    void fault(const Json &spec);
    // Every /api/v1 request so far, in arrival order.
    Json log();
    void clearLog();
    // A fresh token pair for the user with this address.
    Json issueTokens(const QString &email = QStringLiteral("linzhixia@stu.fengda.edu.cn"));
    void expireAccessTokens();

    // The log entries whose path ends with `pathSuffix` (and whose method matches, when given).
    std::vector<Json> requestsTo(const QString &pathSuffix, const QByteArray &method = {});

    // Issues a token pair for the user and stores it in the client's token store.
    AuthTokens signIn(const QString &email = QStringLiteral("linzhixia@stu.fengda.edu.cn"));
    // Where most store and screen tests start: the seed again, a fresh in-memory keyring
    // signed in as the seeded student, and an empty request log.
    void resetSignedIn();

    // A logged request's header (names are lower-case in the log), or a null text.
    static QString header(const Json &entry, const char *name);
    static bool hasHeader(const Json &entry, const char *name);

private:
    QProcess m_process;
    quint16 m_port = 0;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
