#pragma once

#include "model/LibraryRecords.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <qcoro/qcorotask.h>

// The call only the upload sheet makes: creating a shared resource, whose answer carries the
// presigned upload for its bytes. (The list, its grants and the completion are in
// network/OrvaneAPI/Resources.h.)
namespace ResourcesAPI {

namespace Endpoints {

Endpoint createResource(const OrvaneAPI::ResourceBody &body);

} // namespace Endpoints

QCoro::Task<SharedResource> createResource(OrvaneAPI::ResourceBody body);

} // namespace ResourcesAPI
