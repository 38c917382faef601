#include "app/MediaLinks.h"

#include "app/MediaPictureSource.h"
#include "app/ReduceMotion.h"
#include "network/APIConfig.h"
#include "network/Uploads.h"

namespace MediaLinks {

std::optional<QUrl> safeURL(const std::optional<QString> &link, const QString &storageDomain)
{
    if (!link)
        return std::nullopt;
    // Taken as written: a link with spaces around it is not what the service meant to send.
    const QUrl url(*link, QUrl::StrictMode);
    if (link->isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    // The rule uploads follow, so media come only from where uploads may go.
    if (!isTrustedUploadDestination(url, storageDomain))
        return std::nullopt;
    return url;
}

std::optional<QUrl> safeURL(const std::optional<QString> &link)
{
    return safeURL(link, APIConfig::storageDomain());
}

FigureSource figureSource()
{
    FigureSource source;
    source.check = [](const std::optional<QString> &link) { return safeURL(link); };
    source.pictures = &MediaPictureSource::shared();
    source.reduceMotion = ReduceMotion::isOn();
    return source;
}

} // namespace MediaLinks
