#pragma once

#include "app/NetworkPictureSource.h"

// The pictures of the object store (lesson figures, post images), fetched as plain web images
// outside the service client: no bearer token, no cookies, and a redirect is not followed but
// counts as a failure, so a signed link can never lead the client elsewhere. Whether a link may be
// fetched at all is decided before it gets here (MediaLinks::safeURL); this source only refuses
// what is not an http(s) address.
class MediaPictureSource : public NetworkPictureSource
{
    Q_OBJECT

public:
    static constexpr qint64 defaultMaximumBytes = 16 * 1024 * 1024;
    static constexpr qint64 defaultCacheBytes = 96 * 1024 * 1024;

    static Policy mediaPolicy();

    // `network` must outlive the source.
    explicit MediaPictureSource(QNetworkAccessManager &network, qint64 maximumBytes = defaultMaximumBytes,
                                qint64 cacheBytes = defaultCacheBytes, QObject *parent = nullptr);

    // The one source over the service client's network manager, for the life of the process.
    static MediaPictureSource &shared();
};
