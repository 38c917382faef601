/*
 * Wraps the upload steps. presignUploads asks the service where to put the files, upload sends the
 * bytes to the URL, method and headers that answer gave, completeUploads confirms the stored
 * object ids, and signUploadedObject asks the service to sign one object key. Only upload goes to
 * a URL outside the service's own paths.
 */
#include "network/OrvaneAPI/Uploads.h"

#include "network/OrvaneAPI.h"

#include <QUrl>

namespace OrvaneAPI {

Endpoint Endpoints::presignUploads(const QString &purpose, const std::vector<UploadFileBody> &files)
{
    return makeEndpointWithBody(QStringLiteral("uploads/presign"), postMethod, UploadPresignBody{purpose, files});
}

Endpoint Endpoints::completeUploads(const std::vector<QString> &objectIds)
{
    return makeEndpointWithBody(QStringLiteral("uploads/complete"), postMethod, UploadCompleteBody{objectIds},
                                longTimeout);
}

Endpoint Endpoints::signUploadedObject(const QString &objectKey)
{
    return makeEndpointWithBody(QStringLiteral("uploads/sign"), postMethod, ObjectSignBody{objectKey});
}

QCoro::Task<PresignedUpload> presignUploads(QString purpose, std::vector<UploadFileBody> files)
{
    return APIClient::shared().send<PresignedUpload>(Endpoints::presignUploads(purpose, files));
}

QCoro::Task<void> upload(QByteArray data, UploadDescriptor descriptor)
{
    const QUrl url(descriptor.url, QUrl::StrictMode);
    // The throw comes from inside the coroutine, so the caller meets it when it awaits the task.
    if (descriptor.url.isEmpty() || !url.isValid())
        throw APIError::server(0, QStringLiteral("invalid_upload_url"));
    co_await APIClient::shared().upload(std::move(data), url, descriptor.method, descriptor.headers);
}

QCoro::Task<CompletedUploads> completeUploads(std::vector<QString> objectIds)
{
    return APIClient::shared().send<CompletedUploads>(Endpoints::completeUploads(objectIds));
}

QCoro::Task<SignedObject> signUploadedObject(QString objectKey)
{
    return APIClient::shared().send<SignedObject>(Endpoints::signUploadedObject(objectKey));
}

} // namespace OrvaneAPI
