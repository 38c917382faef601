#pragma once

#include "Router.h"
#include "StudyState.h"

namespace httplib {
struct Request;
}

namespace studyservice {

// The presigned upload pipeline: presign, the object store behind the presigned links, completion
// and signed read links.
class UploadRoutes
{
public:
    explicit UploadRoutes(StudyState &state);

    void registerRoutes(Router &router);
    // PUT and GET below /_objects/: `rawKey` is the path after that prefix, still percent-encoded.
    Reply objectStore(const httplib::Request &request, const std::string &rawKey);

    // The upload instruction for an object that `presign` (or a resource) created; callers hold the mutex.
    static Json uploadDescriptor(const StudyState &state, const StoredObject &object);
    // Creates a presigned object; callers hold the mutex.
    static StoredObject &createObject(StudyState &state, const std::string &ownerId, const std::string &purpose,
                                      const std::string &fileName, const std::string &mimeType, long long sizeBytes);

private:
    Reply presign(RouteCall &call);
    Reply complete(RouteCall &call);
    Reply sign(RouteCall &call);

    StudyState &m_state;
};

} // namespace studyservice
