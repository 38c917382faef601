/*
 * Lower-cases both names, rejects either being empty, then accepts a matching host over https, or
 * over http only when the domain is loopback.
 */
#include "network/Uploads.h"

#include "network/APIConfig.h"

bool isTrustedUploadDestination(const QUrl &url, const QString &trustedDomain)
{
    const QString domain = trustedDomain.toLower();
    const QString host = url.host().toLower();
    if (domain.isEmpty() || host.isEmpty())
        return false;
    // The leading dot means "myexample.com" does not pass as a host under "example.com".
    if (host != domain && !host.endsWith(u'.' + domain))
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    return APIConfig::isLoopbackHost(domain) && scheme == u"http";
}
