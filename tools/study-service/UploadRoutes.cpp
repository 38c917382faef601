/*
 * Serves the upload flow and the object store its links point at. presign validates a batch of
 * files and creates one "presigned" object per file, each with a PUT link. The client PUTs the
 * bytes to objectStore, which moves the object to "uploaded". complete then marks the caller's
 * uploaded objects "completed", and sign hands out expiring GET links that objectStore checks
 * against the same signatures. Objects live in StudyState::objects, and each step that touches
 * them holds StudyState::mutex.
 */
#include "UploadRoutes.h"

#include "ObjectSigning.h"

#include <httplib.h>

namespace studyservice {

namespace {

// Both lifetimes are in seconds (15 minutes); the size cap is 50 MiB, that is 52,428,800 bytes.
constexpr long long kUploadLifetime = 900;
constexpr long long kReadLifetime = 900;
constexpr long long kMaxUploadBytes = 50ll * 1024 * 1024;

long long epochSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool knownPurpose(const std::string &purpose)
{
    return purpose == "avatar" || purpose == "community_image" || purpose == "note_image" || purpose == "resource";
}

} // namespace

UploadRoutes::UploadRoutes(StudyState &state)
    : m_state(state)
{}

void UploadRoutes::registerRoutes(Router &router)
{
    router.add("POST", "uploads/presign", Access::SignedIn, [this](RouteCall &call) { return presign(call); });
    router.add("POST", "uploads/complete", Access::SignedIn, [this](RouteCall &call) { return complete(call); });
    router.add("POST", "uploads/sign", Access::SignedIn, [this](RouteCall &call) { return sign(call); });
}

StoredObject &UploadRoutes::createObject(StudyState &state, const std::string &ownerId, const std::string &purpose,
                                         const std::string &fileName, const std::string &mimeType, long long sizeBytes)
{
    StoredObject object;
    do {
        object.id = "obj_" + randomHex(8);
    } while (state.objects.count(object.id) != 0);
    // The key nests purpose, owner and object id above the sanitised file name, e.g.
    // "avatar/u_1/obj_2/" followed by safeFileName("me.png").
    object.objectKey = purpose + "/" + ownerId + "/" + object.id + "/" + safeFileName(fileName);
    object.ownerId = ownerId;
    object.purpose = purpose;
    object.fileName = fileName;
    object.mimeType = mimeType;
    object.sizeBytes = sizeBytes;
    object.state = "presigned";
    // Uploads are accepted until this epoch second; objectStore checks it on PUT.
    object.uploadExpires = epochSeconds() + kUploadLifetime;
    auto [it, inserted] = state.objects.emplace(object.id, std::move(object));
    return it->second;
}

Json UploadRoutes::uploadDescriptor(const StudyState &state, const StoredObject &object)
{
    return Json{
        {"method", "PUT"},
        {"url", state.publicBaseUrl + "/_objects/" + encodeObjectKey(object.objectKey) +
                    "?signature=" + objectSignature("PUT", object.objectKey, 0)},
        {"headers", Json{{"Content-Type", object.mimeType}}},
        {"expires_in", kUploadLifetime},
        {"state", object.state == "presigned" ? "pending" : object.state},
    };
}

Reply UploadRoutes::presign(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string purpose = requiredText(body, "purpose");
    if (!knownPurpose(purpose))
        throw ServiceError(422, "unsupported_upload_purpose");
    auto files = body.find("files");
    if (files == body.end() || !files->is_array() || files->empty())
        throw ServiceError(422, kInvalidRequest);
    struct File
    {
        std::string name, mime;
        long long size;
    };
    std::vector<File> wanted;
    // Every file is checked before the lock is taken and before any object exists, so one bad
    // entry rejects the whole batch without creating anything.
    for (const Json &file : *files) {
        if (!file.is_object() || !file.contains("size_bytes") || !file.at("size_bytes").is_number_integer())
            throw ServiceError(422, kInvalidRequest);
        File entry{requiredText(file, "file_name"), requiredText(file, "mime_type"),
                   file.at("size_bytes").get<long long>()};
        // Negative sizes get the same too-large error.
        if (entry.size < 0 || entry.size > kMaxUploadBytes)
            throw ServiceError(422, "upload_too_large");
        // Avatars have a tighter 8 MiB cap and must be JPEG, PNG, WebP or GIF.
        if (purpose == "avatar" &&
            (entry.size > 8ll * 1024 * 1024 || (entry.mime != "image/jpeg" && entry.mime != "image/png" &&
                                                entry.mime != "image/webp" && entry.mime != "image/gif")))
            throw ServiceError(422, "avatar_file_invalid");
        wanted.push_back(std::move(entry));
    }

    std::lock_guard lock(m_state.mutex);
    Json items = Json::array();
    for (const File &file : wanted) {
        StoredObject &object = createObject(m_state, call.userId, purpose, file.name, file.mime, file.size);
        items.push_back(
            Json{{"id", object.id}, {"object_key", object.objectKey}, {"upload", uploadDescriptor(m_state, object)}});
    }
    // The group id is freshly random and is not stored.
    return Reply::json(Json{{"group_id", "grp_" + randomHex(6)}, {"purpose", purpose}, {"items", std::move(items)}});
}

Reply UploadRoutes::complete(RouteCall &call)
{
    const Json body = call.jsonBody();
    auto ids = body.find("object_ids");
    if (ids == body.end() || !ids->is_array())
        throw ServiceError(422, kInvalidRequest);
    std::lock_guard lock(m_state.mutex);
    std::vector<StoredObject *> found;
    // Every id is checked before any state changes, so one unknown, foreign or not-yet-uploaded id
    // fails the whole call with 404 and completes none.
    for (const Json &id : *ids) {
        if (!id.is_string())
            throw ServiceError(422, kInvalidRequest);
        StoredObject *object = m_state.objectById(id.get<std::string>());
        if (!object || object->ownerId != call.userId || object->state == "presigned")
            throw ServiceError(404, "uploaded_object_not_found");
        found.push_back(object);
    }
    Json items = Json::array();
    // Objects already completed pass again, and a repeated id is listed, and counted in total,
    // once per occurrence.
    for (StoredObject *object : found) {
        object->state = "completed";
        items.push_back(Json{{"id", object->id}, {"object_key", object->objectKey}, {"state", "completed"}});
    }
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Reply UploadRoutes::sign(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string key = requiredText(body, "object_key");
    std::lock_guard lock(m_state.mutex);
    const StoredObject *object = m_state.objectByKey(key);
    // Seeded media belongs to nobody in particular; uploads only to their owner.
    if (!object || object->state == "presigned" || (!object->ownerId.empty() && object->ownerId != call.userId))
        throw ServiceError(404, "uploaded_object_not_found");
    return Reply::json(Json{{"url", m_state.signedReadUrl(key, kReadLifetime)}, {"expires_in", kReadLifetime}});
}

Reply UploadRoutes::objectStore(const httplib::Request &request, const std::string &rawKey)
{
    // The study service's bearer token must never travel to the object store.
    if (request.has_header("Authorization"))
        return Reply::error(403, "authorization_header_not_allowed");
    // The key arrives percent-encoded, as encodeObjectKey produced it, and is matched after
    // decoding.
    const std::string key = percentDecode(rawKey);
    const std::string signature = request.has_param("signature") ? request.get_param_value("signature") : "";

    std::lock_guard lock(m_state.mutex);
    StoredObject *object = m_state.objectByKey(key);
    if (request.method == "PUT") {
        // An unknown key and a wrong signature give the same 403.
        if (!object || signature != objectSignature("PUT", key, 0))
            return Reply::error(403, "signature_does_not_match");
        // The comparison is strict, so a PUT in the exact expiry second is still accepted.
        if (epochSeconds() > object->uploadExpires)
            return Reply::error(403, "request_expired");
        if (object->state == "completed")
            return Reply::error(409, "object_already_completed");
        // The Content-Type must equal the presigned MIME type exactly; e.g. "image/png; charset=x"
        // is refused for "image/png".
        if (request.get_header_value("Content-Type") != object->mimeType)
            return Reply::error(403, "content_type_does_not_match");
        // A repeat PUT while "uploaded" replaces the bytes; sizeBytes takes the real body length,
        // not the presigned size.
        object->bytes = request.body;
        object->sizeBytes = static_cast<long long>(request.body.size());
        object->state = "uploaded";
        Reply reply;
        reply.status = 200;
        // The ETag is the first 16 characters of a signature over the bytes.
        reply.headers.emplace_back("ETag", "\"" + objectSignature("ETAG", object->bytes, 0).substr(0, 16) + "\"");
        return reply;
    }
    if (request.method == "GET" || request.method == "HEAD") {
        const std::string expiresText = request.has_param("expires") ? request.get_param_value("expires") : "";
        long long expires = 0;
        try {
            // A missing or non-numeric expires makes stoll throw, which is reported as a signature
            // mismatch.
            expires = std::stoll(expiresText);
        } catch (const std::exception &) {
            return Reply::error(403, "signature_does_not_match");
        }
        // Signature and expiry are checked before existence, so a wrong link never reveals whether
        // the key exists.
        if (signature != objectSignature("GET", key, expires))
            return Reply::error(403, "signature_does_not_match");
        if (epochSeconds() > expires)
            return Reply::error(403, "request_expired");
        if (!object || object->state == "presigned")
            return Reply::error(404, "no_such_key");
        Reply reply;
        reply.body = object->bytes;
        reply.contentType = object->mimeType;
        return reply;
    }
    return Reply::error(405, "method_not_allowed");
}

} // namespace studyservice
