#pragma once

#include "design/PictureSource.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The pictures of the object store (lesson figures, post images), fetched as plain web images
// outside the service client: no bearer token, no cookies, and a redirect is not followed but
// counts as a failure, so a signed link can never lead the client elsewhere. Whether a link may be
// fetched at all is decided before it gets here (LessonMedia::safeURL); this source only refuses
// what is not an http(s) address. Requests for an address on its way share its fetch; decoded
// pictures stay in memory until the least recently used make room; failures are not kept.
class MediaPictureSource : public QObject, public PictureSource
{
    Q_OBJECT

public:
    static constexpr qint64 defaultMaximumBytes = 16 * 1024 * 1024;
    static constexpr qint64 defaultCacheBytes = 96 * 1024 * 1024;

    // `network` must outlive the source.
    explicit MediaPictureSource(QNetworkAccessManager &network, qint64 maximumBytes = defaultMaximumBytes,
                                qint64 cacheBytes = defaultCacheBytes, QObject *parent = nullptr);
    ~MediaPictureSource() override;

    // The one source over the service client's network manager, for the life of the process.
    static MediaPictureSource &shared();

    std::unique_ptr<PictureRequest> request(const QString &address) override;

private:
    struct Fetch
    {
        QPointer<QNetworkReply> reply;
        QList<QPointer<PictureRequest>> waiters;
    };

    void start(const QUrl &url);
    void finish(const QUrl &url, QNetworkReply *reply);
    void waiterGone(const QUrl &url);

    QNetworkAccessManager &m_network;
    qint64 m_maximumBytes;
    QHash<QUrl, Fetch> m_fetches;
    QCache<QUrl, QImage> m_cache;
};
