#pragma once

// Shared resources, called by the library area only (its list, downloads and upload).

#include "model/LibraryRecords.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint resources(const std::optional<QString> &search, const std::optional<QString> &category);
Endpoint completeResource(const QString &id, qint64 expectedSize);
Endpoint resourceDownload(const QString &id);

} // namespace Endpoints

// Empty texts filter nothing.
QCoro::Task<std::vector<SharedResource>> resources(std::optional<QString> search, std::optional<QString> category);
QCoro::Task<SharedResource> completeResource(QString id, qint64 expectedSize);
QCoro::Task<ResourceDownload> resourceDownload(QString id);

} // namespace OrvaneAPI
