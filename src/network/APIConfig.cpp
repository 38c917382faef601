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
    QString text = url.toString();
    while (text.endsWith(u'/'))
        text.chop(1);
    baseUrl() = QUrl(text);
}

} // namespace APIConfig
