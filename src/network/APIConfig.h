#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The settings of the build: where the service lives and which hosts the client trusts.
// Nothing is read from a configuration file; a build for a real service sets them with -D.
namespace APIConfig {

// The service base URL, ending in "/api/v1" with no trailing slash.
QUrl production();
// The host of the service base URL: the fixed web pages and avatar pictures come only from it.
QString serviceHost();
// The object-storage domain that uploads and media must use (or a subdomain of it).
QString storageDomain();
QString staffMailDomain();
QString studentMailDomain();
QString supportAddress();
QString moodleHost();
QString appVersion();
// The build number of this build; empty when the build sets none.
QString buildNumber();

// The programme names and year-of-study labels a student picks from at onboarding.
QStringList programmes();
QStringList yearLabels();

// Whether `host` is this machine: the bundled local study service is reached over plain http
// there, and only there.
bool isLoopbackHost(const QString &host);

// Why `url` cannot be the service base URL, or nothing when it can. Every call carries the
// access token and a refresh carries the refresh token, so they leave this machine only over
// TLS: https to any host, plain http only to 127.0.0.0/8, ::1 or localhost.
std::optional<QString> serviceUrlRefusal(const QUrl &url);
// The refusal of this build's own base URL; the app checks it before it starts.
std::optional<QString> baseUrlRefusal();

// Tests point the client at a local study service on a port chosen at run time.
void overrideBaseUrlForTesting(const QUrl &baseUrl);

} // namespace APIConfig
