#pragma once

// The checks every table of service calls shares, for the shared calls (tests/network) and for
// each area's own (tests/features/<area>/tst_<area>api): what a builder puts on the wire without
// sending anything, ids that can be no path segment, a call's round trip against one fault of
// the local study service, and a seeded answer decoding into the client's records.
// A table's _data function adds the columns and rows; its test function calls the check.

#include "common/Await.h"
#include "common/NetworkMetaTypes.h"
#include "common/StudyService.h"
#include "common/TestSupport.h"
#include "network/APIClient.h"
#include "network/APIConfig.h"
#include "network/APIError.h"
#include "network/Endpoint.h"
#include "network/EventStream.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Runs one call (or the few calls it needs first) and returns a short text of what it returned.
using Call = std::function<QString()>;
// Runs one call with the given text where its path takes an id.
using IdCall = std::function<void(const QString &)>;

Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(IdCall)

namespace ServiceCalls {

// An id that would add a segment, a query and a fragment if it went into a path raw.
inline const QString hostileId = QStringLiteral("7/x?y#z");
inline const QString escapedId = QStringLiteral("7%2Fx%3Fy%23z");

// `path` with its "{id}" as hostileId goes out.
inline QString withId(const char *path)
{
    return QString::fromUtf8(path).replace(QStringLiteral("{id}"), escapedId);
}

inline std::string canonical(const QByteArray &bytes)
{
    return canonicalJsonText(bytes);
}

// ---------------------------------------------------------------------------------------------
// Endpoints, built without sending

inline void endpointColumns()
{
    QTest::addColumn<Endpoint>("endpoint");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("target");  // path and query as the URL carries them
    QTest::addColumn<QByteArray>("body"); // empty: no body at all
    QTest::addColumn<double>("timeout");
    QTest::addColumn<bool>("authRoute");
}

// `body` is JSON with single quotes.
inline void endpointRow(const char *name, const Endpoint &endpoint, const char *method, const QString &target,
                        const char *body = "", double timeout = 30, bool authRoute = false)
{
    QTest::newRow(name) << endpoint << QString::fromLatin1(method) << target << jq(body) << timeout << authRoute;
}

inline void checkEndpoint()
{
    QFETCH(Endpoint, endpoint);
    QFETCH(QString, method);
    QFETCH(QString, target);
    QFETCH(QByteArray, body);
    QFETCH(double, timeout);
    QFETCH(bool, authRoute);

    QCOMPARE(endpoint.method, method);
    QCOMPARE(QString::fromLatin1(APIClient::url(endpoint).toEncoded()),
             QString::fromLatin1(APIConfig::production().toEncoded()) + u'/' + target);
    QCOMPARE(endpoint.timeout, timeout);
    QCOMPARE(endpoint.isAuthRoute, authRoute);
    if (body.isEmpty()) {
        QVERIFY2(!endpoint.body, endpoint.body ? endpoint.body->constData() : "");
    } else {
        QVERIFY(endpoint.body);
        QCOMPARE(canonical(*endpoint.body), canonical(body));
    }
}

// ---------------------------------------------------------------------------------------------
// Ids that can be no path segment. Qt would resolve "." and ".." as dot segments ("posts/../likes"
// would reach "likes" with the bearer), and an empty id leaves an empty one: every call that puts
// an id in its path fails with the refusal, and the service hears nothing.

// One row per call and refused id.
inline void refusedIdRows(const std::vector<std::pair<const char *, IdCall>> &calls)
{
    QTest::addColumn<IdCall>("call");
    QTest::addColumn<QString>("id");
    for (const auto &[name, call] : calls) {
        for (const char *id : {"", ".", ".."})
            QTest::addRow("%s \"%s\"", name, id) << call << QString::fromLatin1(id);
    }
}

inline void checkRefusedId(StudyService &service)
{
    QFETCH(IdCall, call);
    QFETCH(QString, id);
    service.signIn();
    std::optional<APIError> error;
    try {
        call(id);
    } catch (const APIError &e) {
        error = e;
    }
    QCOMPARE(QString::fromStdString(jsonText(service.log())), QStringLiteral("[]"));
    QVERIFY(error);
    QCOMPARE(*error, APIError::server(0, QStringLiteral("invalid_path_id")));
    QVERIFY_THROWS_EXCEPTION(APIError, Endpoint::segment(id));
}

// ---------------------------------------------------------------------------------------------
// Round trips: what arrives at the service, and what the caller gets back

// A fault answering the next request to `path` (a "*" suffix matches a prefix) with JSON written
// with single quotes.
inline QByteArray fault(const char *method, const char *path, int status, const QByteArray &body)
{
    return QByteArray("{'method':'") + method + "','path':'/api/v1/" + path +
           "','status':" + QByteArray::number(status) + ",'body':" + body + "}";
}

// The same with a body that need not be JSON.
inline QByteArray rawFault(const char *method, const char *path, int status, const char *raw)
{
    return QByteArray("{'method':'") + method + "','path':'/api/v1/" + path +
           "','status':" + QByteArray::number(status) + ",'raw_body':'" + raw + "'}";
}

inline void roundTripColumns()
{
    QTest::addColumn<QByteArray>("answer"); // the fault that answers the call
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("result"); // or "decoding", or "server <status> <code>"
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path"); // as sent, below /api/v1/
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("hasBody");
}

inline void checkRoundTrip(StudyService &service)
{
    QFETCH(QByteArray, answer);
    QFETCH(Call, call);
    QFETCH(QString, result);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(bool, hasBody);

    const auto field = [](const Json &entry, const char *key) {
        return QString::fromStdString(entry.at(key).get<std::string>());
    };
    const QString bearer = QStringLiteral("Bearer ") + service.signIn().accessToken;
    service.fault(fixture(answer.constData()));
    QString outcome;
    try {
        outcome = call();
    } catch (const APIError &e) {
        if (e.kind() == APIError::Kind::Decoding)
            outcome = QStringLiteral("decoding");
        else
            outcome = QStringLiteral("server %1 %2").arg(e.status()).arg(e.code().value_or(QString()));
    }
    QCOMPARE(outcome, result);

    const Json log = service.log();
    QCOMPARE(log.size(), std::size_t(1));
    const Json &sent = log[0];
    QCOMPARE(field(sent, "method"), method);
    QCOMPARE(field(sent, "path"), QStringLiteral("/api/v1/") + path);
    QCOMPARE(field(sent, "query"), query);
    QCOMPARE(StudyService::header(sent, "authorization"), bearer);
    QCOMPARE(!field(sent, "body").isEmpty(), hasBody);
    QCOMPARE(StudyService::header(sent, "content-type"), hasBody ? QStringLiteral("application/json") : QString());
}

// ---------------------------------------------------------------------------------------------
// Seeded answers: each answer the seeded service gives must decode into the client's records, so
// an answer they cannot read fails here rather than on a screen. Each row starts from a fresh
// seed with the seeded student signed in.

inline QString yes(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Every event of a stream, read to its end; the kinds (or names) joined.
template<class T, class Name> QString readAll(EventStream<T> events, Name name)
{
    QStringList seen;
    while (true) {
        std::optional<T> event = await(events.next());
        if (!event)
            break;
        seen << name(*event);
    }
    seen.removeDuplicates();
    return seen.join(u',');
}

inline void seededAnswerColumns()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("decoded");
}

inline void seededRow(const char *name, const char *decoded, Call call)
{
    QTest::newRow(name) << std::move(call) << QString::fromUtf8(decoded);
}

inline void checkSeededAnswer()
{
    QFETCH(Call, call);
    QFETCH(QString, decoded);
    QString outcome;
    try {
        outcome = call();
    } catch (const APIError &e) {
        outcome = QStringLiteral("APIError: ") + e.errorDescription() + u' ' + e.payload() + u' ' +
                  e.code().value_or(QString());
    } catch (const std::exception &e) {
        outcome = QStringLiteral("failed: ") + QString::fromUtf8(e.what());
    }
    QCOMPARE(outcome, decoded);
}

} // namespace ServiceCalls
