#pragma once

#include "model/JsonCoding.h"
#include "network/APIError.h"
#include "network/CancelToken.h"
#include "network/Endpoint.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The expected answer of calls whose answer carries nothing the client uses.
struct EmptyResponse
{
    static constexpr auto jsonFields() { return std::tuple{}; }
};

// The one HTTP client. All of its work runs on the GUI thread's event loop, which serialises
// request building, answer evaluation and refresh bookkeeping, while transfers overlap.
class APIClient : public QObject
{
    Q_OBJECT

public:
    static APIClient &shared();

    // Decodes a 2xx answer into T; fails with APIError, OperationCancelled, or the transfer's own error.
    template<class T>
    QCoro::Task<T> send(Endpoint endpoint);
    QCoro::Task<EmptyResponse> send(Endpoint endpoint);
    // The body of a 2xx answer, undecoded.
    QCoro::Task<QByteArray> data(Endpoint endpoint);

    // The request for `endpoint`, with `accessToken` as its bearer (ignored on auth routes).
    QNetworkRequest buildRequest(const Endpoint &endpoint, const std::optional<QString> &accessToken) const;
    // The URL of `endpoint` below the service base URL.
    static QUrl url(const Endpoint &endpoint);
    // The error for a non-2xx answer.
    static APIError error(int status, const QByteArray &body);

    QNetworkAccessManager &network() { return *m_network; }

    // Sends `request` with `method` and `body` (a verb other than GET/POST/PUT/DELETE included).
    QNetworkReply *start(const QNetworkRequest &request, const QString &method, const std::optional<QByteArray> &body);

    // Joins the running token refresh or starts one; true when new tokens are stored.
    QCoro::Task<bool> refreshSession();

private:
    APIClient();

    QCoro::Task<QByteArray> perform(Endpoint endpoint, bool allowRefresh, CancelToken token);
    QCoro::Task<bool> runRefresh();
    QCoro::Task<void> driveRefresh(std::shared_ptr<struct RefreshState> state);

    QNetworkAccessManager *m_network = nullptr;
    std::shared_ptr<struct RefreshState> m_refresh;
};

template<class T>
QCoro::Task<T> APIClient::send(Endpoint endpoint)
{
    const CancelToken token = CancelToken::current();
    const bool allowRefresh = !endpoint.isAuthRoute;
    const QByteArray body = co_await perform(std::move(endpoint), allowRefresh, token);
    try {
        co_return decodeJson<T>(body);
    } catch (const coding::DecodingError &e) {
        throw APIError::decoding(QString::fromUtf8(e.what()));
    }
}
