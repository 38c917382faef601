#pragma once

#include "design/PictureSource.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Pictures fetched like any web image: without the bearer token or the service's cookies, and
// dropped once larger than a picture can be. Its policy says which addresses it fetches from and
// what a redirect may do; the default one serves the pictures of the controls, only from the
// service's own host (see acceptedURL), following redirects within the same origin only. Every
// control asks one source, so an address is fetched once: requests for an address on its way share
// the fetch, and decoded pictures stay in memory, keyed by address, until the least recently used
// make room within the cache's budget. A fetch nobody waits for any more is abandoned; failures are
// not kept, so a later request tries again. Pictures are decoded on the thread pool, once for each
// size they are asked at (a 2048 pixel photo costs the GUI thread a frame or more), and kept per
// address and size.
class NetworkPictureSource
    : public QObject
    , public PictureSource
{
    Q_OBJECT

public:
    static constexpr qint64 defaultMaximumBytes = 8 * 1024 * 1024;
    static constexpr qint64 defaultCacheBytes = 64 * 1024 * 1024;
    // The most pixels a picture may have to be decoded at all (what Qt's own limit of 128 MiB
    // holds at four bytes a pixel); a larger one fails. Below it, a picture longer than 4096 on
    // its longest side is decoded scaled down to that.
    static constexpr qint64 maximumPixels = 32 * 1024 * 1024;

    enum class Redirects {
        // Followed while each hop stays on the origin first asked for and is itself accepted.
        SameOrigin,
        // Never followed: the answer's 3xx status fails the picture.
        Refused,
    };

    struct Policy
    {
        // The address to fetch for `address`, or nothing when it may not be fetched at all.
        std::function<std::optional<QUrl>(const QString &address)> accept;
        Redirects redirects = Redirects::SameOrigin;
    };

    // The controls' policy: acceptedURL for the service host of this build, same-origin redirects.
    static Policy controlsPolicy();

    // `network` is the long-lived client everything is fetched with; it must outlive the source.
    // `maximumBytes` caps one picture's download, `cacheBytes` the decoded pictures kept.
    explicit NetworkPictureSource(QNetworkAccessManager &network, qint64 maximumBytes = defaultMaximumBytes,
                                  qint64 cacheBytes = defaultCacheBytes, QObject *parent = nullptr);
    NetworkPictureSource(QNetworkAccessManager &network, Policy policy, qint64 maximumBytes, qint64 cacheBytes,
                         QObject *parent = nullptr);
    ~NetworkPictureSource() override;

    std::unique_ptr<PictureRequest> request(const QString &address) override;
    std::unique_ptr<PictureRequest> requestScaled(const QString &address, QSize shown) override;

    // The address a picture may be loaded from: `address` parsed, when it is absolute, its scheme
    // is https and its lower-cased host is exactly `serviceHost` (no subdomain; the port plays no
    // part). Plain http is accepted only when the service host is a loopback host, as the local
    // study service is; a real host never serves pictures over http.
    static std::optional<QUrl> acceptedURL(const std::optional<QString> &address, const QString &serviceHost);
    // The same for the service host of this build.
    static std::optional<QUrl> acceptedURL(const std::optional<QString> &address);

    // What the thread pool does with a fetched picture's bytes: the picture, at most 4096 on its
    // longest side and, given `shown`, just large enough to cover that; null when the bytes are
    // no picture or one of more than maximumPixels.
    static QImage decode(const QByteArray &bytes, QSize shown = {});

    // The decoded pictures kept, and their size in bytes.
    qsizetype cachedCount() const { return m_cache.count(); }
    qint64 cachedBytes() const { return m_cache.totalCost(); }

private:
    struct Waiter
    {
        QPointer<PictureRequest> request;
        QSize shown;
    };
    struct Fetch
    {
        QPointer<QNetworkReply> reply;
        QList<Waiter> waiters;
    };

    static QString cacheKey(const QUrl &url, QSize shown);
    static QCoro::Task<> decodeInBackground(QPointer<NetworkPictureSource> self, QString key, QByteArray bytes,
                                            QSize shown);

    void start(const QUrl &url);
    void finish(const QUrl &url, QNetworkReply *reply);
    void decoded(const QString &key, const QImage &picture);
    void waiterGone(const QUrl &url);
    void abandon(QNetworkReply *reply);

    QNetworkAccessManager &m_network;
    Policy m_policy;
    qint64 m_maximumBytes;
    QHash<QUrl, Fetch> m_fetches;
    // Pictures fetched and being decoded, by cache key: a request for one joins its decode.
    QHash<QString, QList<QPointer<PictureRequest>>> m_decodes;
    QCache<QString, QImage> m_cache;
};
