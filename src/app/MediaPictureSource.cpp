/*
 * Builds the shared picture fetcher for media: a network picture source whose policy accepts only
 * valid http or https addresses that have a host, refuses redirects, and is created once over the
 * API client's network manager.
 */
#include "app/MediaPictureSource.h"

#include "network/APIClient.h"

NetworkPictureSource::Policy MediaPictureSource::mediaPolicy()
{
    Policy policy;
    policy.accept = [](const QString &address) -> std::optional<QUrl> {
        const QUrl url(address, QUrl::StrictMode);
        // Lowercased, so an address written with "HTTPS:" still passes the scheme check.
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
            return std::nullopt;
        return url;
    };
    policy.redirects = Redirects::Refused;
    return policy;
}

MediaPictureSource::MediaPictureSource(QNetworkAccessManager &network, qint64 maximumBytes, qint64 cacheBytes,
                                       QObject *parent)
    : NetworkPictureSource(network, mediaPolicy(), maximumBytes, cacheBytes, parent)
{}

MediaPictureSource &MediaPictureSource::shared()
{
    // Like the client it fetches with, it lives until the process ends.
    static MediaPictureSource *source = new MediaPictureSource(APIClient::shared().network());
    return *source;
}
