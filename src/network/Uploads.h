#pragma once

#include "model/LibraryRecords.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

// Whether `url` may receive the bytes of an upload: https on `trustedDomain` or any host below
// it (compared without case; port, path and query do not matter). Plain http is accepted only
// when `trustedDomain` is itself a loopback host, which is the bundled local study service's
// object store; a build whose storage domain is a real host never sends bytes over http.
bool isTrustedUploadDestination(const QUrl &url, const QString &trustedDomain);

namespace OrvaneAPI {

// Puts `data` where `descriptor` says. Its URL text is taken as it is (nothing percent-encoded);
// a text that is no URL fails with server(0, "invalid_upload_url"). Everything else is
// APIClient::upload's. The descriptor's lifetime and state are not looked at: an expired URL
// shows up as the object store's refusal.
QCoro::Task<void> upload(QByteArray data, UploadDescriptor descriptor);

} // namespace OrvaneAPI
