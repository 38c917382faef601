#include "network/APIClient.h"

#include "model/AccountRecords.h"
#include "model/JsonCoding.h"
#include "network/APIConfig.h"
#include "network/ReplyActivity.h"
#include "network/ReplyAwaiter.h"
#include "network/TokenStore.h"
#include "network/TransferError.h"
#include "network/Uploads.h"
#include "support/AppBus.h"
#include "support/ErrorText.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QUuid>

struct RefreshState
{
    quint64 generation = 0; // the sign-in whose tokens are refreshed
    bool done = false;
    bool result = false;
    // The service did not refuse the refresh token: no answer came (offline, timed out), or it
    // was too busy to look (429, 5xx). The tokens stay, and the waiting calls end with this
    // instead of an expiry; the next call's 401 refreshes again.
    std::optional<APIError> notRefused;
    // The student signed out meanwhile: the waiting calls end as cancelled, not as expired.
    bool signedOut = false;
    std::vector<std::coroutine_handle<>> waiters;
};

namespace {

// Neither sends nor keeps cookies: the service authenticates by bearer token alone.
class NoCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

struct RefreshAwaiter
{
    std::shared_ptr<RefreshState> state;
    bool await_ready() const { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
    bool await_resume() const
    {
        // A sign-out ends the waiters quietly, also when the service was only too busy to answer.
        if (state->signedOut)
            throw OperationCancelled();
        if (state->notRefused)
            throw *state->notRefused;
        return state->result;
    }
};

QByteArray encodePath(const QString &path)
{
    // Keeps "/" (segment separator), "%" (segments that callers encoded already) and the other
    // characters a path allows; encodes the rest as UTF-8, "?" and "#" included.
    static constexpr std::string_view allowed = "-._~/%!$&'()*+,;=:@";
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = path.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) && u < 0x80) {
            out += c;
        } else if (u < 0x80 && allowed.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
    return out;
}

void applyNoCaching(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

// The part of an error answer's body that is read at most.
constexpr qsizetype errorBodyLimit = 65'536;

// A failure of the connection itself, as opposed to the error Qt derives from an HTTP status.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolFailure;
}

// The error of a transfer that ended without an HTTP answer; none when Qt reports no error.
// Ordinary requests know `offline`; streams and uploads report those failures as `unknown`.
std::optional<APIError> transportFailure(const QNetworkReply &reply, bool knowsOffline)
{
    const auto error = reply.error();
    if (endedByTimeout(error))
        return APIError::timedOut();
    if (knowsOffline && isOfflineError(error))
        return APIError::offline();
    if (error != QNetworkReply::NoError)
        return APIError::unknown(networkErrorText(error));
    return std::nullopt;
}

// A refused redirect ends with its 3xx head in place: that answer is the service's own, and it
// is mapped by its status like any other.
bool isRefusedRedirect(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError;
}

TransferError transferError(const QNetworkReply &reply)
{
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return TransferError(QNetworkReply::TimeoutError, reply.errorString());
    return TransferError(reply.error(), reply.errorString());
}

// The one reply of an open stream: tied to the call's cancel token and to the stream's
// close(), and released (its request stopped if still running) when the attempt is over.
class StreamReply
{
public:
    StreamReply(QNetworkReply *reply, CancelToken token, CancelToken account, StreamChannel<ServerSentEvent> &channel)
        : m_reply(reply)
        , m_token(std::move(token))
        , m_account(std::move(account))
    {
        m_token.attach(reply);
        m_account.attach(reply);
        channel.setOnClose([target = QPointer<QNetworkReply>(reply)] {
            if (target && target->isRunning())
                target->abort();
        });
    }
    ~StreamReply() { release(); }
    StreamReply(const StreamReply &) = delete;
    StreamReply &operator=(const StreamReply &) = delete;

    QNetworkReply *get() const { return m_reply; }

    void release()
    {
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        if (!reply)
            return;
        m_token.detach(reply);
        m_account.detach(reply);
        // Not abort(): an error answer still arriving (a 401 after its head, an error body past
        // its limit) may have its error queued already, and Qt then reports a second one.
        // Destroying a running reply stops its request all the same.
        reply->deleteLater();
    }

private:
    QPointer<QNetworkReply> m_reply;
    CancelToken m_token;
    CancelToken m_account;
};

void throwIfStopped(const StreamChannel<ServerSentEvent> &channel, const CancelToken &token, const CancelToken &account)
{
    if (channel.isClosed() || token.isCancelled() || account.isCancelled())
        throw OperationCancelled();
}

} // namespace

APIClient &APIClient::shared()
{
    // Lives until the process ends; a network manager is never destroyed under a waiting call.
    static APIClient *client = new APIClient;
    return *client;
}

APIClient::APIClient()
    : m_network(new QNetworkAccessManager(this))
{
    m_network->setCookieJar(new NoCookieJar(m_network));
    m_network->setAutoDeleteReplies(false);
}

QUrl APIClient::url(const Endpoint &endpoint)
{
    QByteArray text = APIConfig::production().toEncoded() + '/' + encodePath(endpoint.path);
    if (!endpoint.query.empty()) {
        QByteArray query;
        for (const auto &item : endpoint.query) {
            if (!query.isEmpty())
                query += '&';
            query += QUrl::toPercentEncoding(item.name);
            if (item.value)
                query += '=' + QUrl::toPercentEncoding(*item.value);
        }
        text += '?' + query;
    }
    QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl::fromEncoded(APIConfig::production().toEncoded() + '/' + encodePath(endpoint.path));
    return url;
}

QNetworkRequest APIClient::buildRequest(const Endpoint &endpoint, const std::optional<QString> &accessToken) const
{
    QNetworkRequest request(url(endpoint));
    request.setTransferTimeout(int(endpoint.timeout * 1000));
    applyNoCaching(request);
    // A redirect may lead only to the service itself, so the bearer token never travels elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    if (endpoint.body)
        request.setRawHeader("Content-Type", "application/json");
    if (!endpoint.isAuthRoute && accessToken)
        request.setRawHeader("Authorization", "Bearer " + accessToken->toUtf8());
    request.setRawHeader("X-Request-ID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1());
    return request;
}

QNetworkReply *APIClient::start(const QNetworkRequest &request, const QString &method,
                                const std::optional<QByteArray> &body)
{
    if (body)
        return m_network->sendCustomRequest(request, method.toLatin1(), *body);
    return m_network->sendCustomRequest(request, method.toLatin1());
}

APIError APIClient::error(int status, const QByteArray &body)
{
    std::optional<QString> code;
    std::optional<qint64> retryAfter;
    const Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_object()) {
        const auto detail = parsed.find("detail");
        if (detail != parsed.end()) {
            if (detail->is_string()) {
                code = QString::fromStdString(detail->get<std::string>());
            } else if (detail->is_object()) {
                const auto c = detail->find("code");
                if (c != detail->end() && c->is_string())
                    code = QString::fromStdString(c->get<std::string>());
                const auto r = detail->find("retry_after_seconds");
                if (r != detail->end() && (r->is_number_integer()))
                    retryAfter = r->get<qint64>();
            }
        }
    }
    if (status == 429)
        return APIError::rateLimited(retryAfter);
    if (status == 401)
        return APIError::unauthorized();
    return APIError::server(status, code);
}

QCoro::Task<APIClient::Answer> APIClient::exchange(QNetworkRequest request, QString method,
                                                   std::optional<QByteArray> body, CancelToken token, bool knowsOffline,
                                                   APIError fallback, CancelToken account)
{
    QNetworkReply *started = start(request, method, body);
    token.attach(started);
    account.attach(started);
    ReplyFinished finished(started);
    QNetworkReply *reply = co_await finished;
    token.detach(started);
    account.detach(started);
    const bool cancelled = token.isCancelled() || account.isCancelled();
    if (!reply) {
        if (cancelled)
            throw OperationCancelled();
        throw fallback;
    }
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (cancelled)
            throw OperationCancelled();
        if (auto failure = transportFailure(*reply, knowsOffline))
            throw *failure;
        throw fallback;
    }
    // A head is not yet an answer: a body cut off after it (the connection closed, the transfer
    // timed out, the call cancelled) is the transfer's failure, not a shorter body.
    if (cancelled)
        throw OperationCancelled();
    if (isTransportError(reply->error()) && !isRefusedRedirect(reply->error())) {
        if (auto failure = transportFailure(*reply, knowsOffline))
            throw *failure;
    }
    Answer answer{status.toInt(), reply->readAll()};
    co_return answer;
}

QCoro::Task<QByteArray> APIClient::perform(Endpoint endpoint, bool allowRefresh, CancelToken token)
{
    const CancelToken account = accountToken(endpoint, token);
    if (token.isCancelled() || account.isCancelled())
        throw OperationCancelled();
    std::optional<QString> accessToken;
    if (!endpoint.isAuthRoute)
        accessToken = co_await TokenStore::accessToken();
    const quint64 generation = TokenStore::generation();
    if (token.isCancelled() || account.isCancelled())
        throw OperationCancelled();

    const QNetworkRequest request = buildRequest(endpoint, accessToken);
    const APIError fallback = APIError::unknown(QStringLiteral("无效的服务端响应"));
    const Answer answer = co_await exchange(request, endpoint.method, endpoint.body, token, true, fallback, account);
    if (answer.status >= 200 && answer.status <= 299) {
        QByteArray body = answer.body;
        co_return body;
    }

    if (answer.status == 401 && allowRefresh) {
        const bool refreshed = co_await refreshFor(generation, token, account);
        if (!refreshed)
            throw APIError::unauthorized();
        if (token.isCancelled() || account.isCancelled())
            throw OperationCancelled();
        const QByteArray repeated = co_await perform(std::move(endpoint), false, token);
        co_return repeated;
    }
    throw error(answer.status, answer.body);
}

QCoro::Task<EmptyResponse> APIClient::send(Endpoint endpoint)
{
    const CancelToken token = CancelToken::current();
    const bool allowRefresh = !endpoint.isAuthRoute;
    co_await perform(std::move(endpoint), allowRefresh, token);
    co_return EmptyResponse{};
}

QCoro::Task<QByteArray> APIClient::data(Endpoint endpoint)
{
    const CancelToken token = CancelToken::current();
    const bool allowRefresh = !endpoint.isAuthRoute;
    const QByteArray body = co_await perform(std::move(endpoint), allowRefresh, token);
    co_return body;
}

QCoro::Task<bool> APIClient::refreshSession()
{
    const quint64 generation = TokenStore::generation();
    const bool refreshed = co_await refreshSession(generation);
    co_return refreshed;
}

CancelToken APIClient::closeAccountCalls()
{
    m_closedAtSignIn = TokenStore::signIns();
    m_accountClosed = true;
    m_signOutToken = CancelToken::create();
    // Swapped before the cancel: what the cancel resumes already finds the new token.
    CancelToken ending = std::exchange(m_accountToken, CancelToken::create());
    ending.cancel();
    return m_signOutToken;
}

bool APIClient::accountCallsClosed() const
{
    return m_accountClosed && TokenStore::signIns() == m_closedAtSignIn;
}

CancelToken APIClient::accountToken(const Endpoint &endpoint, const CancelToken &call) const
{
    if (endpoint.isAuthRoute)
        return CancelToken();
    if (!accountCallsClosed())
        return m_accountToken;
    if (call == m_signOutToken)
        return CancelToken();
    // Signed out (or signing out): nothing more of the account reaches the service.
    CancelToken refused = CancelToken::create();
    refused.cancel();
    return refused;
}

QCoro::Task<bool> APIClient::refreshSession(quint64 generation)
{
    if (generation != TokenStore::generation())
        co_return false;
    std::shared_ptr<RefreshState> state = m_refresh;
    if (!state || state->done || state->generation != generation) {
        state = std::make_shared<RefreshState>();
        state->generation = generation;
        m_refresh = state;
        // Runs apart from the calls that wait for it: cancelling a waiter does not stop it.
        driveRefresh(state);
    }
    // Named, not a temporary: g++ 12 destroys temporaries of a co_await expression twice.
    RefreshAwaiter awaiter{state};
    const bool refreshed = co_await awaiter;
    co_return refreshed;
}

QCoro::Task<bool> APIClient::refreshFor(quint64 generation, CancelToken token, CancelToken account)
{
    std::exception_ptr failure;
    bool refreshed = false;
    try {
        const bool stored = co_await refreshSession(generation);
        refreshed = stored;
    } catch (...) {
        failure = std::current_exception();
    }
    // Ended while it waited (the student signed out, or its owner let it go): whatever the
    // refresh met, busy service or refusal, is no longer this call's to report.
    if (token.isCancelled() || account.isCancelled())
        throw OperationCancelled();
    if (failure)
        std::rethrow_exception(failure);
    co_return refreshed;
}

QCoro::Task<void> APIClient::driveRefresh(std::shared_ptr<RefreshState> state)
{
    // The sign-in this refresh belongs to: its tokens are kept, and its failure ends the
    // session, only while that sign-in is still the current one.
    const quint64 generation = state->generation;
    bool refreshed = false;
    try {
        const bool stored = co_await runRefresh(generation);
        refreshed = stored;
    } catch (const APIError &notRefused) {
        // No answer, or the service busy: it has not refused the refresh token, so it stays.
        state->notRefused = notRefused;
    } catch (const OperationCancelled &) {
        state->signedOut = true;
    } catch (...) {
        // Whatever went wrong, it is a refresh that failed; the waiters below are released all the same.
    }
    // A refresh that fails while the student signs out is that sign-out's, never an expiry. One
    // that stored new tokens stands: the sign-out's own calls repeat with them.
    if (!refreshed && accountCallsClosed())
        state->signedOut = true;
    if (!refreshed && !state->notRefused && !state->signedOut) {
        bool expired = false;
        try {
            const bool cleared = co_await TokenStore::clearIfCurrent(generation);
            expired = cleared;
        } catch (...) {
            expired = true; // memory is cleared before the backend is written
        }
        if (expired)
            Q_EMIT AppBus::instance().sessionExpired();
    }
    state->done = true;
    state->result = refreshed;
    if (m_refresh == state)
        m_refresh.reset();
    for (const auto handle : std::exchange(state->waiters, {}))
        QMetaObject::invokeMethod(
            this, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<bool> APIClient::runRefresh(quint64 generation)
{
    const std::optional<QString> refreshToken = co_await TokenStore::refreshToken();
    if (!refreshToken) {
        // Nothing to refresh with because the student signed out: that is not an expiry.
        if (TokenStore::signedOutOnPurpose())
            throw OperationCancelled();
        co_return false;
    }

    QNetworkRequest request(url(Endpoint{QStringLiteral("auth/refresh")}));
    request.setTransferTimeout(int(m_refreshTimeout.count()));
    applyNoCaching(request);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Content-Type", "application/json");
    Json body = Json::object();
    body["refresh_token"] = refreshToken->toStdString();
    body["client_type"] = "macos";
    const std::string text = body.dump();
    const std::optional<QByteArray> payload = QByteArray(text.data(), qsizetype(text.size()));
    const QString method = QStringLiteral("POST");
    // Never cancelled: the calls that wait may go away, the refresh runs to its end.
    const CancelToken token;
    const APIError fallback = APIError::unknown(QStringLiteral("无效的服务端响应"));

    Answer answer;
    try {
        Answer received = co_await exchange(request, method, payload, token, true, fallback, CancelToken());
        answer = std::move(received);
    } catch (const APIError &failure) {
        // Only the service's own answer may end the sign-in; every transfer failure is "not now".
        if (failure.kind() == APIError::Kind::TimedOut)
            throw APIError::timedOut();
        throw APIError::offline();
    }
    // Overloaded or restarting: that is no verdict on the refresh token. Only a refusal ends the sign-in.
    if (answer.status == 429 || (answer.status >= 500 && answer.status <= 599))
        throw error(answer.status, answer.body);
    if (answer.status < 200 || answer.status > 299)
        co_return false;
    AuthTokens tokens;
    try {
        tokens = decodeRecord<AuthTokens>(answer.body);
    } catch (const coding::DecodingError &) {
        co_return false;
    }
    const bool kept = co_await TokenStore::saveRefreshed(std::move(tokens), generation);
    co_return kept;
}

EventStream<ServerSentEvent> APIClient::stream(Endpoint endpoint, bool reducedMotion)
{
    auto channel = std::make_shared<StreamChannel<ServerSentEvent>>();
    // Runs on by itself; the handle's channel is how the reader reaches and stops it.
    feedStream(std::move(endpoint), reducedMotion, channel, CancelToken::current());
    return EventStream<ServerSentEvent>(std::move(channel));
}

QCoro::Task<void> APIClient::feedStream(Endpoint endpoint, bool reducedMotion,
                                        std::shared_ptr<StreamChannel<ServerSentEvent>> channel, CancelToken token)
{
    std::exception_ptr failure;
    try {
        const bool allowRefresh = !endpoint.isAuthRoute;
        co_await performStream(std::move(endpoint), allowRefresh, reducedMotion, channel, token);
    } catch (...) {
        failure = std::current_exception();
    }
    channel->finish(failure);
}

QCoro::Task<void> APIClient::performStream(Endpoint endpoint, bool allowRefresh, bool reducedMotion,
                                           std::shared_ptr<StreamChannel<ServerSentEvent>> channel, CancelToken token)
{
    const CancelToken account = accountToken(endpoint, token);
    throwIfStopped(*channel, token, account);
    std::optional<QString> accessToken;
    if (!endpoint.isAuthRoute)
        accessToken = co_await TokenStore::accessToken();
    const quint64 generation = TokenStore::generation();
    throwIfStopped(*channel, token, account);

    QNetworkRequest request = buildRequest(endpoint, accessToken);
    request.setRawHeader("Accept", "text/event-stream");
    if (reducedMotion)
        request.setRawHeader("Prefer", "reduced-motion");
    // A stream answers from where it was asked; a redirect is an error answer like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The transfer timeout that buildRequest sets is Qt's inactivity timeout: a stream may stay
    // open for as long as the service keeps it busy, and fails only when no byte at all arrives
    // for the endpoint's timeout (before the head: timedOut; mid-body: a TransferError).

    StreamReply attempt(start(request, endpoint.method, endpoint.body), token, account, *channel);
    QNetworkReply *reply = attempt.get();

    // Opening: until the head arrives or the transfer ends without one.
    while (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !reply->isFinished()) {
        ReplyActivity activity(reply);
        QNetworkReply *alive = co_await activity;
        throwIfStopped(*channel, token, account);
        if (!alive)
            throw APIError::unknown(QStringLiteral("无效的服务端响应"));
    }
    throwIfStopped(*channel, token, account); // a token cancelled already aborts the reply as it is attached
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        if (auto failure = transportFailure(*reply, false))
            throw *failure;
        throw APIError::unknown(QStringLiteral("无效的服务端响应"));
    }

    const int status = statusAttribute.toInt();
    if (status == 401 && allowRefresh) {
        attempt.release();
        const bool refreshed = co_await refreshFor(generation, token, account);
        if (!refreshed)
            throw APIError::unauthorized();
        co_await performStream(std::move(endpoint), false, reducedMotion, channel, token);
        co_return;
    }

    if (status < 200 || status > 299) {
        QByteArray body;
        while (true) {
            if (reply->isOpen())
                body += reply->read(errorBodyLimit - body.size());
            if (body.size() >= errorBodyLimit)
                break;
            if (reply->isFinished()) {
                if (isTransportError(reply->error()))
                    throw transferError(*reply);
                break;
            }
            ReplyActivity activity(reply);
            QNetworkReply *alive = co_await activity;
            throwIfStopped(*channel, token, account);
            if (!alive)
                break;
        }
        throw error(status, body);
    }

    SseParser parser;
    while (true) {
        // An aborted reply (its inactivity timeout) is closed for reading.
        const QByteArray chunk = reply->isOpen() ? reply->readAll() : QByteArray();
        if (!chunk.isEmpty()) {
            for (auto &event : parser.feed(chunk))
                channel->push(std::move(event));
        }
        if (reply->isFinished()) {
            // A body cut off is not a body that ended: what is pending is dropped.
            if (reply->error() != QNetworkReply::NoError)
                throw transferError(*reply);
            for (auto &event : parser.finish())
                channel->push(std::move(event));
            co_return;
        }
        ReplyActivity activity(reply);
        QNetworkReply *alive = co_await activity;
        throwIfStopped(*channel, token, account);
        if (!alive)
            throw TransferError(QNetworkReply::UnknownNetworkError, QStringLiteral("无效的服务端响应"));
    }
}

QCoro::Task<void> APIClient::upload(QByteArray data, QUrl url, QString method, std::map<QString, QString> headers)
{
    CancelToken token = CancelToken::current();
    if (!isTrustedUploadDestination(url, APIConfig::storageDomain()))
        throw APIError::server(0, QStringLiteral("unsafe_upload_destination"));
    if (token.isCancelled())
        throw OperationCancelled();

    QNetworkRequest request(url);
    request.setTransferTimeout(120'000);
    // The object store answers where it was asked; following a redirect would send the bytes
    // to a host that was never checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());

    const std::optional<QByteArray> payload = data;
    const APIError fallback = APIError::server(0, QStringLiteral("object_upload_failed"));
    const Answer answer = co_await exchange(request, method, payload, token, false, fallback, CancelToken());
    if (answer.status < 200 || answer.status > 299)
        throw APIError::server(answer.status, QStringLiteral("object_upload_failed"));
}
