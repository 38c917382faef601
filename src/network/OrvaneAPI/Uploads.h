#pragma once

// Uploads: presign, then put the bytes where the service says, then complete; sign only for an
// image that must show at once. The avatar uses them today; posts, notebook images and resources
// will, so they stay here.

#include "model/LibraryRecords.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint presignUploads(const QString &purpose, const std::vector<UploadFileBody> &files);
Endpoint completeUploads(const std::vector<QString> &objectIds);
Endpoint signUploadedObject(const QString &objectKey);

} // namespace Endpoints

QCoro::Task<PresignedUpload> presignUploads(QString purpose, std::vector<UploadFileBody> files);

// Puts `data` where `descriptor` says. Its URL text is taken as it is (nothing percent-encoded);
// a text that is no URL fails with server(0, "invalid_upload_url"). Everything else is
// APIClient::upload's. The descriptor's lifetime and state are not looked at: an expired URL
// shows up as the object store's refusal.
QCoro::Task<void> upload(QByteArray data, UploadDescriptor descriptor);

QCoro::Task<CompletedUploads> completeUploads(std::vector<QString> objectIds);
QCoro::Task<SignedObject> signUploadedObject(QString objectKey);

} // namespace OrvaneAPI
