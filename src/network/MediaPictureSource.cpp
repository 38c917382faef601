/*
 * Fetches web pictures for PictureRequests over a shared network manager, with one reply per
 * address however many requests wait for it. request() answers at once from the cache or for an
 * address it refuses; otherwise it joins or starts a Fetch in m_fetches. start() caps the download
 * by size and time, and finish() decodes a 2xx body, caches it and answers each waiter still
 * alive. waiterGone() abandons a fetch once no waiter is left.
 */
#include "network/MediaPictureSource.h"

#include "network/APIClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

namespace {

// Handed to setTransferTimeout, so a transfer that brings no data for this long is aborted.
constexpr int transferTimeoutMs = 30'000;

void abandon(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Disconnecting first keeps the finished signal that abort() emits from reaching finish().
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
}

} // namespace

MediaPictureSource::MediaPictureSource(QNetworkAccessManager &network, qint64 maximumBytes, qint64 cacheBytes,
                                       QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_maximumBytes(maximumBytes)
    , m_cache(cacheBytes)
{
}

MediaPictureSource::~MediaPictureSource()
{
    uninstall();
    // Emptied before any waiter is answered, so a waiterGone() reached meanwhile finds no entry
    // and returns.
    const QHash<QUrl, Fetch> fetches = std::exchange(m_fetches, {});
    for (const Fetch &fetch : fetches) {
        abandon(fetch.reply);
        for (const QPointer<PictureRequest> &waiter : fetch.waiters) {
            if (waiter)
                waiter->finish({});
        }
    }
}

MediaPictureSource &MediaPictureSource::shared()
{
    // Like the client it fetches with, it lives until the process ends.
    static MediaPictureSource *source = new MediaPictureSource(APIClient::shared().network());
    return *source;
}

std::unique_ptr<PictureRequest> MediaPictureSource::request(const QString &address)
{
    // In strict mode a malformed address is invalid rather than corrected; it, a relative address
    // or an ftp one gets an empty answer.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return PictureRequest::answered({});
    if (const QImage *picture = m_cache.object(url))
        return PictureRequest::answered(*picture);

    auto request = std::make_unique<PictureRequest>();
    // Only the first request for an address starts a transfer; later ones just join its waiters.
    if (!m_fetches.contains(url))
        start(url);
    m_fetches[url].waiters.append(request.get());
    // Each request that goes checks whether its fetch is still wanted by anyone.
    connect(request.get(), &QObject::destroyed, this, [this, url] { waiterGone(url); });
    return request;
}

void MediaPictureSource::start(const QUrl &url)
{
    QNetworkRequest request(url);
    // Built from the address alone: the bearer token and the service's headers never go there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    // Parented to the source, so a reply still alive is deleted with it.
    reply->setParent(this);
    m_fetches[url].reply = reply;

    // The size is checked twice: an announced Content-Length aborts before the body arrives, and
    // download progress catches a body sent without a length or beyond it.
    const qint64 limit = m_maximumBytes;
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, limit] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > limit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, limit](qint64 received, qint64) {
        if (received > limit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { finish(url, reply); });
}

void MediaPictureSource::finish(const QUrl &url, QNetworkReply *reply)
{
    // Queued first, so every path below frees the reply, the early return too.
    reply->deleteLater();
    const auto found = m_fetches.constFind(url);
    // A reply that is no longer its address's current fetch answers nobody.
    if (found == m_fetches.constEnd() || found->reply != reply)
        return;
    // Waiters are copied and the entry erased before anyone is answered.
    const QList<QPointer<PictureRequest>> waiters = found->waiters;
    m_fetches.erase(found);

    QImage picture;
    // A redirect ends here with its 3xx status: only a 2xx answer carries the picture.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        // Reading one byte past the limit tells a body of exactly the limit from a longer one,
        // which leaves the picture null.
        const QByteArray bytes = reply->read(m_maximumBytes + 1);
        if (bytes.size() <= m_maximumBytes)
            picture = QImage::fromData(bytes);
    }
    // Only decoded pictures are cached, costed by their decoded size; a failure leaves nothing, so
    // a later request fetches again.
    if (!picture.isNull())
        m_cache.insert(url, new QImage(picture), picture.sizeInBytes());
    for (const QPointer<PictureRequest> &waiter : waiters) {
        if (waiter)
            waiter->finish(picture);
    }
}

void MediaPictureSource::waiterGone(const QUrl &url)
{
    const auto found = m_fetches.find(url);
    if (found == m_fetches.end())
        return;
    // Any waiter still alive keeps the fetch running.
    const bool wanted = std::any_of(found->waiters.cbegin(), found->waiters.cend(),
                                    [](const QPointer<PictureRequest> &waiter) { return !waiter.isNull(); });
    if (wanted)
        return;
    // Taken before the erase drops the Fetch that holds it.
    QPointer<QNetworkReply> reply = found->reply;
    m_fetches.erase(found);
    abandon(reply);
}
