#include "app/NetworkPictureSource.h"

#include "network/APIConfig.h"
#include "support/Background.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

namespace {

constexpr int maximumRedirects = 5;
constexpr int transferTimeoutMs = 30'000;

int effectivePort(const QUrl &url)
{
    return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

// A picture is decoded at most this large on its longest side: more than any control shows, and
// small enough for the cache to keep.
constexpr int longestSide = 4096;

// The format of the pictures the service sends, told by their first bytes. Given the format,
// the reader loads that one plugin (or none, for PNG); left to guess, it loads every
// picture-format plugin installed and asks each in turn.
QByteArray pictureFormat(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (bytes.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QByteArrayLiteral("webp");
    return {};
}

// The picture in `bytes`, or a null picture when they are none or it would be too large to
// decode at all (a few kilobytes of one colour can stand for gigabytes of pixels). With a `shown`
// size, it is decoded just large enough to cover that size, which lets the reader skip most of a
// large photo's work (a JPEG decodes at a half, a quarter or an eighth for little more than the cost
// of its bytes). Runs on the thread pool.
QImage decodePicture(const QByteArray &bytes, QSize shown)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = pictureFormat(bytes);
    QImageReader reader(&buffer, format);
    if (!format.isEmpty())
        reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > NetworkPictureSource::maximumPixels)
        return {};
    QSize target = size;
    if (std::max(size.width(), size.height()) > longestSide)
        target = size.scaled(longestSide, longestSide, Qt::KeepAspectRatio);
    if (!shown.isEmpty()) {
        // The scaled size is of the stored picture, before its orientation turns it upright.
        if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
            shown.transpose();
        const QSize covering = size.scaled(shown, Qt::KeepAspectRatioByExpanding);
        if (covering.width() < target.width())
            target = covering.expandedTo(QSize(1, 1));
    }
    if (target != size)
        reader.setScaledSize(target);
    return reader.read();
}

} // namespace

QImage NetworkPictureSource::decode(const QByteArray &bytes, QSize shown)
{
    return decodePicture(bytes, shown);
}

NetworkPictureSource::Policy NetworkPictureSource::controlsPolicy()
{
    Policy policy;
    policy.accept = [](const QString &address) { return acceptedURL(address); };
    policy.redirects = Redirects::SameOrigin;
    return policy;
}

NetworkPictureSource::NetworkPictureSource(QNetworkAccessManager &network, qint64 maximumBytes, qint64 cacheBytes,
                                           QObject *parent)
    : NetworkPictureSource(network, controlsPolicy(), maximumBytes, cacheBytes, parent)
{}

NetworkPictureSource::NetworkPictureSource(QNetworkAccessManager &network, Policy policy, qint64 maximumBytes,
                                           qint64 cacheBytes, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_policy(std::move(policy))
    , m_maximumBytes(maximumBytes)
    , m_cache(cacheBytes)
{}

NetworkPictureSource::~NetworkPictureSource()
{
    uninstall();
    // Whoever still waits learns that nothing comes, so no control stays "loading".
    const QHash<QUrl, Fetch> fetches = std::exchange(m_fetches, {});
    for (const Fetch &fetch : fetches) {
        abandon(fetch.reply);
        for (const Waiter &waiter : fetch.waiters) {
            if (waiter.request)
                waiter.request->finish({});
        }
    }
    const QHash<QString, QList<QPointer<PictureRequest>>> decodes = std::exchange(m_decodes, {});
    for (const QList<QPointer<PictureRequest>> &waiters : decodes) {
        for (const QPointer<PictureRequest> &waiter : waiters) {
            if (waiter)
                waiter->finish({});
        }
    }
}

std::optional<QUrl> NetworkPictureSource::acceptedURL(const std::optional<QString> &address, const QString &serviceHost)
{
    if (!address || address->isEmpty())
        return std::nullopt;
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    const QString trusted = serviceHost.toLower();
    if (host.isEmpty() || host != trusted)
        return std::nullopt;
    if (scheme == u"https" || (scheme == u"http" && APIConfig::isLoopbackHost(trusted)))
        return url;
    return std::nullopt;
}

std::optional<QUrl> NetworkPictureSource::acceptedURL(const std::optional<QString> &address)
{
    return acceptedURL(address, APIConfig::serviceHost());
}

std::unique_ptr<PictureRequest> NetworkPictureSource::request(const QString &address)
{
    return requestScaled(address, {});
}

std::unique_ptr<PictureRequest> NetworkPictureSource::requestScaled(const QString &address, QSize shown)
{
    const std::optional<QUrl> url = m_policy.accept(address);
    if (!url)
        return PictureRequest::answered({});
    if (shown.isEmpty())
        shown = {};
    const QString key = cacheKey(*url, shown);
    if (const QImage *picture = m_cache.object(key))
        return PictureRequest::answered(*picture);

    auto request = std::make_unique<PictureRequest>();
    const auto decoding = m_decodes.find(key);
    if (decoding != m_decodes.end()) {
        // Its bytes are in; nothing is left to abandon when this waiter goes.
        decoding->append(request.get());
        return request;
    }
    if (!m_fetches.contains(*url))
        start(*url);
    m_fetches[*url].waiters.append({request.get(), shown});
    connect(request.get(), &QObject::destroyed, this, [this, target = *url] { waiterGone(target); });
    return request;
}

QString NetworkPictureSource::cacheKey(const QUrl &url, QSize shown)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    if (shown.isEmpty())
        return address;
    return address + QStringLiteral(" %1x%2").arg(shown.width()).arg(shown.height());
}

void NetworkPictureSource::start(const QUrl &url)
{
    QNetworkRequest request(url);
    // Built from nothing but the address: no bearer token, no cookies of the service.
    const bool followRedirects = m_policy.redirects == Redirects::SameOrigin;
    // Not followed, a redirect ends the fetch with its 3xx status, which finish() takes as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, followRedirects
                                                                       ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                                       : QNetworkRequest::ManualRedirectPolicy);
    if (followRedirects)
        request.setMaximumRedirectsAllowed(maximumRedirects);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    reply->setParent(this);
    m_fetches[url].reply = reply;

    if (followRedirects) {
        connect(reply, &QNetworkReply::redirected, this, [this, reply, url](const QUrl &target) {
            const QUrl next = reply->url().resolved(target);
            if (sameOrigin(next, url) && m_policy.accept(next.toString()))
                Q_EMIT reply->redirectAllowed();
            else
                reply->abort();
        });
    }
    const qint64 limit = m_maximumBytes;
    // A declared length says at once what the bytes received would say later.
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

void NetworkPictureSource::finish(const QUrl &url, QNetworkReply *reply)
{
    reply->deleteLater();
    const auto found = m_fetches.constFind(url);
    if (found == m_fetches.constEnd() || found->reply != reply)
        return;
    const QList<Waiter> waiters = found->waiters;
    m_fetches.erase(found);

    QByteArray bytes;
    // Only a 2xx answer carries the picture.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        // A body that came in one piece may be over before its progress could stop it.
        bytes = reply->read(m_maximumBytes + 1);
        if (bytes.size() > m_maximumBytes)
            bytes.clear();
    }
    if (bytes.isEmpty()) {
        // A waiter's control may ask for more, or drop other waiters, while it takes its failure.
        for (const Waiter &waiter : waiters) {
            if (waiter.request)
                waiter.request->finish({});
        }
        return;
    }
    for (const Waiter &waiter : waiters) {
        if (!waiter.request)
            continue;
        const QString key = cacheKey(url, waiter.shown);
        const bool started = m_decodes.contains(key);
        m_decodes[key].append(waiter.request);
        if (!started)
            decodeInBackground(this, key, bytes, waiter.shown);
    }
}

QCoro::Task<> NetworkPictureSource::decodeInBackground(QPointer<NetworkPictureSource> self, QString key,
                                                       QByteArray bytes, QSize shown)
{
    const auto decode = [bytes, shown] { return decodePicture(bytes, shown); };
    const QImage picture = co_await inBackground(decode);
    // A source that went meantime has told its waiters already.
    if (self)
        self->decoded(key, picture);
}

void NetworkPictureSource::decoded(const QString &key, const QImage &picture)
{
    const QList<QPointer<PictureRequest>> waiters = m_decodes.take(key);
    if (!picture.isNull()) {
        // A picture larger than the whole budget is handed out but not kept.
        m_cache.insert(key, new QImage(picture), picture.sizeInBytes());
    }
    // A waiter's control may ask for more, or drop other waiters, while it takes its picture.
    for (const QPointer<PictureRequest> &waiter : waiters) {
        if (waiter)
            waiter->finish(picture);
    }
}

void NetworkPictureSource::waiterGone(const QUrl &url)
{
    const auto found = m_fetches.find(url);
    if (found == m_fetches.end())
        return;
    // A waiter is already null here: its weak pointers are cleared before it reports its end.
    const bool wanted = std::any_of(found->waiters.cbegin(), found->waiters.cend(),
                                    [](const Waiter &waiter) { return !waiter.request.isNull(); });
    if (wanted)
        return;
    QPointer<QNetworkReply> reply = found->reply;
    m_fetches.erase(found);
    abandon(reply);
}

void NetworkPictureSource::abandon(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
