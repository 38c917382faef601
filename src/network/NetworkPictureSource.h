#pragma once

#include "design/PictureSource.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The pictures of the controls, fetched like any web image: only from the service's own host (see
// acceptedURL), without the bearer token, following redirects within the same origin only, and
// dropped once larger than a picture can be. Every control asks this one source, so an address is
// fetched once: requests for an address on its way share the fetch, and decoded pictures stay in
// memory, keyed by address, until the least recently used make room within the cache's budget.
// A fetch nobody waits for any more is abandoned; failures are not kept, so a later request tries
// again.
class NetworkPictureSource : public QObject, public PictureSource
{
    Q_OBJECT

public:
    static constexpr qint64 defaultMaximumBytes = 8 * 1024 * 1024;
    static constexpr qint64 defaultCacheBytes = 64 * 1024 * 1024;

    // `network` is the long-lived client everything is fetched with; it must outlive the source.
    // `maximumBytes` caps one picture's download, `cacheBytes` the decoded pictures kept.
    explicit NetworkPictureSource(QNetworkAccessManager &network, qint64 maximumBytes = defaultMaximumBytes,
                                  qint64 cacheBytes = defaultCacheBytes, QObject *parent = nullptr);
    ~NetworkPictureSource() override;

    std::unique_ptr<PictureRequest> request(const QString &address) override;

    // The address a picture may be loaded from: `address` parsed, when it is absolute, its scheme
    // is https and its lower-cased host is exactly `serviceHost` (no subdomain; the port plays no
    // part). Plain http is accepted only when the service host is a loopback host, as the local
    // study service is; a real host never serves pictures over http.
    static std::optional<QUrl> acceptedURL(const std::optional<QString> &address, const QString &serviceHost);
    // The same for the service host of this build.
    static std::optional<QUrl> acceptedURL(const std::optional<QString> &address);

    // The decoded pictures kept, and their size in bytes.
    qsizetype cachedCount() const { return m_cache.count(); }
    qint64 cachedBytes() const { return m_cache.totalCost(); }

private:
    struct Fetch
    {
        QPointer<QNetworkReply> reply;
        QList<QPointer<PictureRequest>> waiters;
    };

    void start(const QUrl &url);
    void finish(const QUrl &url, QNetworkReply *reply);
    void waiterGone(const QUrl &url);
    void abandon(QNetworkReply *reply);

    QNetworkAccessManager &m_network;
    qint64 m_maximumBytes;
    QHash<QUrl, Fetch> m_fetches;
    QCache<QUrl, QImage> m_cache;
};
