#include "network/Uploads.h"

#include "network/APIConfig.h"

#include "network/APIClient.h"
#include "network/APIError.h"

bool isTrustedUploadDestination(const QUrl &url, const QString &trustedDomain)
{
    const QString domain = trustedDomain.toLower();
    const QString host = url.host().toLower();
    if (domain.isEmpty() || host.isEmpty())
        return false;
    if (host != domain && !host.endsWith(u'.' + domain))
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    return APIConfig::isLoopbackHost(domain) && scheme == u"http";
}

namespace OrvaneAPI {

QCoro::Task<void> upload(QByteArray data, UploadDescriptor descriptor)
{
    const QUrl url(descriptor.url, QUrl::StrictMode);
    if (descriptor.url.isEmpty() || !url.isValid())
        throw APIError::server(0, QStringLiteral("invalid_upload_url"));
    co_await APIClient::shared().upload(std::move(data), url, descriptor.method, descriptor.headers);
}

} // namespace OrvaneAPI
