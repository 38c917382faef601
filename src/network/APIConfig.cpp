/*
 * Turns the build's compiled-in settings into Qt strings and decides whether a service base URL
 * may carry the tokens. The base URL is parsed once, on first use, and kept in a function-local
 * static that production, serviceHost and baseUrlRefusal all read; overrideBaseUrlForTesting
 * writes that same object, so later calls see the new URL. The list settings are split on "|", so
 * an empty setting yields a list holding one empty string.
 */
#include "network/APIConfig.h"

#include <QHostAddress>

#include "BuildSettings.h"

namespace {

QUrl &baseUrl()
{
    static QUrl url = [] {
        QString text = QString::fromUtf8(BuildSettings::serviceBaseUrl);
        while (text.endsWith(u'/'))
            text.chop(1);
        return QUrl(text);
    }();
    return url;
}

} // namespace

namespace APIConfig {

QUrl production()
{
    return baseUrl();
}

QString serviceHost()
{
    return baseUrl().host().toLower();
}

QString storageDomain()
{
    return QString::fromUtf8(BuildSettings::storageDomain).toLower();
}

QString staffMailDomain()
{
    return QString::fromUtf8(BuildSettings::staffMailDomain);
}

QStringList programmes()
{
    return QString::fromUtf8(BuildSettings::programmes).split(u'|');
}

QStringList yearLabels()
{
    return QString::fromUtf8(BuildSettings::yearLabels).split(u'|');
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QString> serviceUrlRefusal(const QUrl &url)
{
    const QString shown = url.toDisplayString();
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("the service base URL \"%1\" is not an absolute URL with a host").arg(shown);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return std::nullopt;
    if (scheme == u"http" && isLoopbackHost(url.host()))
        return std::nullopt;
    if (scheme == u"http")
        return QStringLiteral("the service base URL \"%1\" uses plain http to a host other than this machine, so the "
                              "access and refresh tokens would travel in the clear; use https (plain http is only for "
                              "127.0.0.0/8, ::1 and localhost)")
            .arg(shown);
    return QStringLiteral("the service base URL \"%1\" must use https").arg(shown);
}

std::optional<QString> baseUrlRefusal()
{
    return serviceUrlRefusal(baseUrl());
}

QString studentMailDomain()
{
    return QString::fromUtf8(BuildSettings::studentMailDomain);
}

QString supportAddress()
{
    return QString::fromUtf8(BuildSettings::supportAddress);
}

QString moodleHost()
{
    return QString::fromUtf8(BuildSettings::moodleHost);
}

QString appVersion()
{
    return QString::fromUtf8(BuildSettings::appVersion);
}

QString buildNumber()
{
    return QString::fromUtf8(BuildSettings::buildNumber);
}

void overrideBaseUrlForTesting(const QUrl &url)
{
    // The same slash stripping as the first parse.
    QString text = url.toString();
    while (text.endsWith(u'/'))
        text.chop(1);
    baseUrl() = QUrl(text);
}

} // namespace APIConfig
