#pragma once

#include "model/Coding.h"
#include "network/APIError.h"
#include "network/CancelToken.h"
#include "network/Endpoint.h"
#include "network/EventStream.h"
#include "network/ServerSentEvents.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The expected answer of calls whose answer carries nothing the client uses; its body is never read.
struct EmptyResponse
{};

// The one HTTP client. All of its work runs on the GUI thread's event loop, which serialises
// request building, answer evaluation and refresh bookkeeping, while transfers overlap.
class APIClient : public QObject
{
    Q_OBJECT

public:
    static APIClient &shared();

    // Decodes a 2xx answer into T; fails with APIError, OperationCancelled, or the transfer's own error.
    template<class T> QCoro::Task<T> send(Endpoint endpoint);
    QCoro::Task<EmptyResponse> send(Endpoint endpoint);
    // The body of a 2xx answer, undecoded.
    QCoro::Task<QByteArray> data(Endpoint endpoint);
    // Opens an event stream at once, whether or not it is read yet. The stream ends normally
    // with the body; with APIError for an answer that never became a stream (timedOut, unknown
    // with Qt's text, unauthorized, the error of a non-2xx status), with TransferError when the
    // connection fails mid-body, and with OperationCancelled when it is closed or cancelled.
    // `reducedMotion` asks the service for an answer without animation.
    EventStream<ServerSentEvent> stream(Endpoint endpoint, bool reducedMotion);
    // Puts `data` to a presigned object-store URL with exactly `headers`; the bearer token never
    // goes there. Fails with server(0, "unsafe_upload_destination") before anything is sent when
    // `url` is not a trusted storage destination, and with server(status, "object_upload_failed")
    // for any answer outside 2xx.
    QCoro::Task<void> upload(QByteArray data, QUrl url, QString method, std::map<QString, QString> headers);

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
    // The same for a request sent under the sign-in `generation` (see TokenStore): false at once,
    // with nothing refreshed or expired, when that sign-in has ended meanwhile. Throws offline or
    // timedOut when the refresh got no answer, rateLimited or server when the service answered
    // 429 or 5xx (the tokens stay in both cases), and OperationCancelled when the refresh failed
    // while the student signed out.
    QCoro::Task<bool> refreshSession(quint64 generation);
    // How long the token refresh may go without a byte of its answer. It has no Endpoint to
    // carry its timeout, so a test that needs a refresh to time out shortens it here.
    static constexpr std::chrono::milliseconds refreshTimeout{60'000};
    void setRefreshTimeout(std::chrono::milliseconds timeout) { m_refreshTimeout = timeout; }

    // A sign-out the student asked for: every call of the account still running ends as
    // cancelled, and none starts (auth routes aside) until the next sign-in stores tokens. The
    // sign-out's own calls are started under the returned token and pass.
    CancelToken closeAccountCalls();
    bool accountCallsClosed() const;

private:
    APIClient();

    // What came back for a request that got an HTTP answer, of any status.
    struct Answer
    {
        int status = 0;
        QByteArray body;
    };
    // Sends `request` and waits for its end: with OperationCancelled when `token` was cancelled,
    // with the transfer's error when no HTTP answer came (`offline` only where `knowsOffline`),
    // or with `fallback` when Qt names no error either.
    // `account` ends the request as well when the account's calls close.
    QCoro::Task<Answer> exchange(QNetworkRequest request, QString method, std::optional<QByteArray> body,
                                 CancelToken token, bool knowsOffline, APIError fallback, CancelToken account);
    // The token that ends a call of `endpoint` started under `call` when the account's calls
    // close: already cancelled when they are closed and the call is not the sign-out's own.
    CancelToken accountToken(const Endpoint &endpoint, const CancelToken &call) const;
    QCoro::Task<QByteArray> perform(Endpoint endpoint, bool allowRefresh, CancelToken token);
    QCoro::Task<void> feedStream(Endpoint endpoint, bool reducedMotion,
                                 std::shared_ptr<StreamChannel<ServerSentEvent>> channel, CancelToken token);
    QCoro::Task<void> performStream(Endpoint endpoint, bool allowRefresh, bool reducedMotion,
                                    std::shared_ptr<StreamChannel<ServerSentEvent>> channel, CancelToken token);
    // The refresh a call's 401 asked for, joined or started; a call whose own token or account
    // token was cancelled while it waited ends as cancelled, however the refresh ended.
    QCoro::Task<bool> refreshFor(quint64 generation, CancelToken token, CancelToken account);
    QCoro::Task<bool> runRefresh(quint64 generation);
    QCoro::Task<void> driveRefresh(std::shared_ptr<struct RefreshState> state);

    QNetworkAccessManager *m_network = nullptr;
    std::shared_ptr<struct RefreshState> m_refresh;
    CancelToken m_accountToken = CancelToken::create();
    CancelToken m_signOutToken;
    bool m_accountClosed = false;
    std::chrono::milliseconds m_refreshTimeout = refreshTimeout;
    quint64 m_closedAtSignIn = 0;
};

template<class T> QCoro::Task<T> APIClient::send(Endpoint endpoint)
{
    const CancelToken token = CancelToken::current();
    const bool allowRefresh = !endpoint.isAuthRoute;
    const QByteArray body = co_await perform(std::move(endpoint), allowRefresh, token);
    try {
        co_return decodeRecord<T>(body);
    } catch (const coding::DecodingError &e) {
        throw APIError::decoding(QString::fromUtf8(e.what()));
    }
}
