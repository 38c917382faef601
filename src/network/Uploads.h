#pragma once

#include <QString>
#include <QUrl>

// Whether `url` may receive the bytes of an upload: https on `trustedDomain` or any host below
// it (compared without case; port, path and query do not matter). Plain http is accepted only
// when `trustedDomain` is itself a loopback host, which is the bundled local study service's
// object store; a build whose storage domain is a real host never sends bytes over http.
// The upload calls themselves are in network/OrvaneAPI/Uploads.h.
bool isTrustedUploadDestination(const QUrl &url, const QString &trustedDomain);
