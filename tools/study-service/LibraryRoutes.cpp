/*
 * Serves deadlines, per-course notebooks with a PDF export, and shared resources to signed-in
 * users, all over StudyState. Each handler holds state.mutex while it reads or writes. Deadline
 * records are shared, while each user's personal state is stored apart and merged in by
 * deadlineJson. notebookOf creates notebooks on demand, and saves are guarded by a version number.
 * A resource moves through states in order. createResource registers an upload object and a record
 * in "awaiting_upload". completeResource checks the upload and starts a timed scan. settleScan
 * resolves the scan lazily when the resource is next listed or downloaded, and only a clean
 * resource gets a signed download link.
 */
#include "LibraryRoutes.h"

#include "RouteSupport.h"
#include "SeedMedia.h"
#include "UploadRoutes.h"

#include <algorithm>

namespace studyservice {

namespace {

constexpr long long kReadLifetime = 900;
constexpr long long kMaxResourceBytes = 52428800;
// How long the security scan of a freshly uploaded resource takes.
constexpr long long kScanMilliseconds = 1500;

// Matching is on the exact string, so a type carrying parameters, such as "; charset=...", is
// refused.
bool allowedResourceType(const std::string &mimeType)
{
    return mimeType == "application/pdf" || mimeType == "application/vnd.ms-powerpoint" ||
           mimeType == "application/vnd.openxmlformats-officedocument.presentationml.presentation" ||
           mimeType == "application/msword" ||
           mimeType == "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
}

// The standard PDF fonts know only Latin text, so the export keeps the ASCII part of each line.
std::string asciiOnly(const std::string &text)
{
    // Only newline and the printable bytes 0x20 to 0x7e survive. Tabs, carriage returns and every
    // byte of multibyte UTF-8 are dropped, so "笔记 a" becomes " a".
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' || (byte >= 0x20 && byte < 0x7f))
            out += c;
    }
    return out;
}

} // namespace

LibraryRoutes::LibraryRoutes(StudyState &state)
    : m_state(state)
{}

void LibraryRoutes::registerRoutes(Router &router)
{
    // Every route requires sign-in, and the {id} segment reaches the handlers as
    // call.params.at(0).
    router.add("GET", "deadlines", Access::SignedIn, [this](RouteCall &call) { return deadlines(call); });
    router.add("PATCH", "deadlines/{id}/personal-state", Access::SignedIn,
               [this](RouteCall &call) { return setDeadlineState(call); });
    router.add("GET", "notebooks", Access::SignedIn, [this](RouteCall &call) { return notebooks(call); });
    router.add("GET", "courses/{id}/notebook", Access::SignedIn, [this](RouteCall &call) { return notebook(call); });
    router.add("PUT", "courses/{id}/notebook", Access::SignedIn,
               [this](RouteCall &call) { return saveNotebook(call); });
    router.add("POST", "courses/{id}/notebook/append", Access::SignedIn,
               [this](RouteCall &call) { return appendToNotebook(call); });
    router.add("GET", "courses/{id}/notebook.pdf", Access::SignedIn,
               [this](RouteCall &call) { return notebookPdf(call); });
    router.add("GET", "resources", Access::SignedIn, [this](RouteCall &call) { return resources(call); });
    router.add("POST", "resources", Access::SignedIn, [this](RouteCall &call) { return createResource(call); });
    router.add("POST", "resources/{id}/complete", Access::SignedIn,
               [this](RouteCall &call) { return completeResource(call); });
    router.add("GET", "resources/{id}/download", Access::SignedIn,
               [this](RouteCall &call) { return resourceDownload(call); });
}

// Deadlines -----------------------------------------------------------------------------------------

Json LibraryRoutes::deadlineJson(const StudyState &state, const Json &deadline, const std::string &userId)
{
    // A user with no stored state for this deadline sees it as "open".
    Json out = publicJson(deadline);
    std::string personal = "open";
    if (auto user = state.deadlineStates.find(userId); user != state.deadlineStates.end()) {
        if (auto it = user->second.find(deadline.at("id").get<std::string>()); it != user->second.end())
            personal = it->second;
    }
    out["personal_state"] = personal;
    const bool submitted = deadline.value("official_status", "") == "submitted";
    // Overdue compares due_at with nowText as text, which orders them correctly only because both
    // are written in the same sortable format.
    out["is_overdue"] = personal == "open" && !submitted && deadline.at("due_at").get<std::string>() < nowText();
    return out;
}

bool LibraryRoutes::deadlineIsOpen(const Json &deadline)
{
    // This reads personal_state, which only deadlineJson's output carries, so it expects a merged
    // deadline rather than a stored record.
    return deadline.value("personal_state", "") == "open" && deadline.value("official_status", "") != "submitted";
}

Reply LibraryRoutes::deadlines(RouteCall &call)
{
    // "all", an empty value and no value at all list every deadline.
    const std::string wanted = call.query("personal_state").value_or("");
    std::lock_guard lock(m_state.mutex);
    Json items = Json::array();
    for (const Json &deadline : m_state.deadlines) {
        Json item = deadlineJson(m_state, deadline, call.userId);
        // An unrecognised filter value matches no deadline and yields an empty list.
        if (wanted.empty() || wanted == "all" || item.at("personal_state") == wanted)
            items.push_back(std::move(item));
    }
    // Earliest due first. The stable sort keeps deadlines with equal due_at in their stored order.
    std::stable_sort(items.begin(), items.end(), [](const Json &a, const Json &b) {
        return a.at("due_at").get<std::string>() < b.at("due_at").get<std::string>();
    });
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Reply LibraryRoutes::setDeadlineState(RouteCall &call)
{
    const Json body = call.jsonBody();
    // The state is validated before the lookup, so a bad state sent for an unknown deadline gets
    // 422 rather than 404.
    const std::string personal = requiredText(body, "personal_state");
    if (personal != "open" && personal != "completed" && personal != "dismissed")
        throw ServiceError(422, "invalid_personal_state");
    std::lock_guard lock(m_state.mutex);
    for (const Json &deadline : m_state.deadlines) {
        if (deadline.at("id") != call.params.at(0))
            continue;
        // The user's state is written only once the id is found, so an unknown id leaves the map
        // unchanged.
        m_state.deadlineStates[call.userId][call.params.at(0)] = personal;
        return Reply::json(deadlineJson(m_state, deadline, call.userId));
    }
    throw ServiceError(404, "deadline_not_found");
}

// Notebooks -----------------------------------------------------------------------------------------

Json &LibraryRoutes::notebookOf(const std::string &userId, const std::string &courseId)
{
    // Callers must hold state.mutex. An unknown course is 404 whether or not a notebook was ever
    // stored under that id.
    const Json *course = m_state.courseById(courseId);
    if (!course)
        throw ServiceError(404, "course_not_found");
    auto &mine = m_state.notebooks[userId];
    auto it = mine.find(courseId);
    if (it == mine.end()) {
        // Every course has its notebook; it comes into being empty when first asked for.
        const std::string name = course->at("name").get<std::string>();
        // The id has a random suffix, the version starts at 1, and a null updated_at marks a
        // notebook that was never written.
        it = mine.emplace(courseId,
                          Json{{"id", "nb_" + courseId + "_" + randomHex(3)},
                               {"course_id", courseId},
                               {"title", name + " 笔记"},
                               {"content_html", ""},
                               {"version", 1},
                               {"updated_at", nullptr},
                               {"character_count", 0},
                               {"course", Json{{"id", courseId}, {"name", name}, {"code", course->at("code")}}}})
                 .first;
    }
    // The count is recomputed from the current HTML on every call. That is why the save and append
    // handlers call notebookOf again after writing, so the count they return is current.
    it->second["character_count"] = visibleCharacterCount(textOfHtml(it->second.value("content_html", std::string())));
    return it->second;
}

Reply LibraryRoutes::notebooks(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    // One notebook per course, so the list names every course, written in or not.
    Json items = Json::array();
    // Listing creates a notebook for every course that lacks one, as a side effect of calling
    // notebookOf.
    for (const Json &course : m_state.courses)
        items.push_back(notebookOf(call.userId, course.at("id").get<std::string>()));
    // Most recently written first; notebooks never written in come last.
    std::stable_sort(items.begin(), items.end(), [](const Json &a, const Json &b) {
        // Never-written notebooks map to "", which sorts last under this descending comparison.
        const std::string left = a.at("updated_at").is_string() ? a.at("updated_at").get<std::string>() : "";
        const std::string right = b.at("updated_at").is_string() ? b.at("updated_at").get<std::string>() : "";
        return left > right;
    });
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Reply LibraryRoutes::notebook(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    return Reply::json(notebookOf(call.userId, call.params.at(0)));
}

Reply LibraryRoutes::saveNotebook(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string html = requiredText(body, "content_html");
    const long long expected = requiredInteger(body, "expected_version");
    std::lock_guard lock(m_state.mutex);
    Json &stored = notebookOf(call.userId, call.params.at(0));
    // The version is the lock between devices: a save must start from the version stored now.
    if (stored.at("version").get<long long>() != expected)
        throw ServiceError(409, "notebook_version_conflict");
    stored["content_html"] = html;
    // Saving with expected 3 while 3 is stored stores 4. Another device still holding 3 then gets
    // 409 on its next save.
    stored["version"] = expected + 1;
    stored["updated_at"] = nowText();
    return Reply::json(notebookOf(call.userId, call.params.at(0)));
}

Reply LibraryRoutes::appendToNotebook(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string html = requiredText(body, "html");
    // A whitespace-only append is refused. Otherwise an append takes no expected version and
    // always raises the version, so a save that was based on the older version will conflict.
    if (trimmed(html).empty())
        throw ServiceError(422, kInvalidRequest);
    std::lock_guard lock(m_state.mutex);
    Json &stored = notebookOf(call.userId, call.params.at(0));
    // New HTML goes after the existing content.
    stored["content_html"] = stored.value("content_html", std::string()) + html;
    stored["version"] = stored.at("version").get<long long>() + 1;
    stored["updated_at"] = nowText();
    return Reply::json(notebookOf(call.userId, call.params.at(0)));
}

Reply LibraryRoutes::notebookPdf(RouteCall &call)
{
    std::string title;
    std::string lines;
    std::string fileName;
    {
        std::lock_guard lock(m_state.mutex);
        const Json &stored = notebookOf(call.userId, call.params.at(0));
        const std::string code = stored.at("course").at("code").get<std::string>();
        title = "Orvane notebook " + code;
        // For a course code X at version 4, the file is named "notebook-X-v4.pdf".
        fileName = "notebook-" + code + "-v" + std::to_string(stored.at("version").get<long long>()) + ".pdf";
        lines = "Version " + std::to_string(stored.at("version").get<long long>()) + ", updated " +
                (stored.at("updated_at").is_string() ? stored.at("updated_at").get<std::string>() : "never") + ", " +
                std::to_string(stored.at("character_count").get<long long>()) + " characters\n";
        // The text is split at every newline. Because the loop runs while start <= size, a
        // trailing newline yields one final empty piece. Blank pieces are skipped, and the others
        // are trimmed and placed each on its own line under the header line.
        for (const std::string &line : [&] {
                 std::vector<std::string> split;
                 const std::string text = asciiOnly(textOfHtml(stored.value("content_html", std::string())));
                 std::size_t start = 0;
                 while (start <= text.size()) {
                     const auto end = text.find('\n', start);
                     split.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
                     if (end == std::string::npos)
                         break;
                     start = end + 1;
                 }
                 return split;
             }()) {
            if (!trimmed(line).empty())
                lines += "\n" + trimmed(line);
        }
    }
    // The PDF is built after the lock is released, since only the copied strings are used.
    Reply reply;
    reply.body = tinyPdf(title, lines);
    reply.contentType = "application/pdf";
    reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + fileName + "\"");
    return reply;
}

// Shared resources ----------------------------------------------------------------------------------

void LibraryRoutes::settleScan(Json &resource)
{
    // Only a scanning resource with a due time changes. Before that time it stays "scanning".
    if (resource.value("_scan_state", "") != "scanning" || !resource.contains("_scan_done_ms"))
        return;
    if (nowMilliseconds() < resource.at("_scan_done_ms").get<long long>())
        return;
    // The scanner's test file is the one thing it refuses.
    const bool infected = containsIgnoringCase(resource.value("file_name", ""), "eicar");
    // The verdict is fixed on the first look after the due time and is never revisited, since the
    // due time is erased.
    resource["_scan_state"] = infected ? "rejected" : "clean";
    resource.erase("_scan_done_ms");
}

Json *LibraryRoutes::resourceById(const std::string &id)
{
    // The returned pointer points into m_state.resources and is valid only while the mutex is held
    // and the vector does not grow.
    for (Json &resource : m_state.resources)
        if (resource.at("id") == id)
            return &resource;
    return nullptr;
}

Json LibraryRoutes::resourceJson(const Json &resource) const
{
    Json out = publicJson(resource);
    // The owner's id is replaced by the public view of that user.
    out["owner"] = m_state.publicUser(resource.at("_owner_id").get<std::string>());
    return out;
}

Reply LibraryRoutes::resources(RouteCall &call)
{
    // Search is trimmed and matches title, description or file name, ignoring case. Category must
    // match exactly.
    const std::string search = trimmed(call.query("search").value_or(""));
    const std::string category = call.query("category").value_or("");
    std::lock_guard lock(m_state.mutex);
    Json items = Json::array();
    for (Json &resource : m_state.resources) {
        // Even this GET settles due scans, so merely listing can finish a resource's scan.
        settleScan(resource);
        const std::string scan = resource.value("_scan_state", "");
        // A file still on its way is listed nowhere; one the scan refused only to its owner.
        if (scan == "awaiting_upload" || (scan == "rejected" && resource.at("_owner_id") != call.userId))
            continue;
        if (!category.empty() && resource.value("category", "") != category)
            continue;
        if (!search.empty() && !containsIgnoringCase(resource.value("title", ""), search) &&
            !containsIgnoringCase(resource.value("description", ""), search) &&
            !containsIgnoringCase(resource.value("file_name", ""), search))
            continue;
        items.push_back(resourceJson(resource));
    }
    // Newest created_at first.
    std::stable_sort(items.begin(), items.end(), [](const Json &a, const Json &b) {
        return a.at("created_at").get<std::string>() > b.at("created_at").get<std::string>();
    });
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Reply LibraryRoutes::createResource(RouteCall &call)
{
    const Json body = call.jsonBody();
    // Title and category are trimmed before the emptiness check. The description is taken as given
    // and may be empty.
    const std::string title = trimmed(requiredText(body, "title"));
    const std::string description = requiredText(body, "description");
    const std::string category = trimmed(requiredText(body, "category"));
    const auto courseId = optionalText(body, "course_id");
    const std::string fileName = requiredText(body, "file_name");
    const std::string mimeType = requiredText(body, "mime_type");
    const long long size = requiredInteger(body, "size_bytes");
    if (title.empty() || category.empty() || trimmed(fileName).empty())
        throw ServiceError(422, kInvalidRequest);
    if (!allowedResourceType(mimeType))
        throw ServiceError(422, "unsupported_resource_type");
    // The size must be positive and no larger than kMaxResourceBytes.
    if (size <= 0 || size > kMaxResourceBytes)
        throw ServiceError(422, "resource_file_too_large");

    std::lock_guard lock(m_state.mutex);
    Json course = nullptr;
    // An empty course_id is treated the same as a missing one: the resource gets a null course.
    if (courseId && !courseId->empty()) {
        const Json *found = m_state.courseById(*courseId);
        if (!found)
            throw ServiceError(404, "course_not_found");
        course = Json{{"id", found->at("id")}, {"name", found->at("name")}, {"code", found->at("code")}};
    }
    // The upload object is created only after every check has passed, so a refused request leaves
    // no object behind.
    StoredObject &object = UploadRoutes::createObject(m_state, call.userId, "resource", fileName, mimeType, size);
    Json resource{{"id", "res_" + randomHex(6)},
                  {"course_id", courseId && !courseId->empty() ? Json(*courseId) : Json(nullptr)},
                  {"title", title},
                  {"description", description},
                  {"category", category},
                  {"file_name", fileName},
                  {"mime_type", mimeType},
                  {"size_bytes", size},
                  {"download_count", 0},
                  {"created_at", nowText()},
                  {"_owner_id", call.userId},
                  {"_scan_state", "awaiting_upload"},
                  {"_object_key", object.objectKey},
                  {"_object_id", object.id},
                  {"course", course}};
    // A copy is stored, and the reply is built from the local copy with the upload descriptor
    // added.
    m_state.resources.push_back(resource);
    Json out = resourceJson(resource);
    out["upload"] = UploadRoutes::uploadDescriptor(m_state, object);
    return Reply::json(out);
}

Reply LibraryRoutes::completeResource(RouteCall &call)
{
    const Json body = call.jsonBody();
    const long long expected = requiredInteger(body, "expected_size");
    std::lock_guard lock(m_state.mutex);
    Json *resource = resourceById(call.params.at(0));
    if (!resource || resource->at("_owner_id") != call.userId)
        throw ServiceError(404, "resource_not_found");
    // A resource that is no longer awaiting its upload is returned as it stands, so a repeated
    // completion starts no second scan.
    if (resource->value("_scan_state", "") != "awaiting_upload")
        return Reply::json(resourceJson(*resource)); // completing twice changes nothing
    StoredObject *object = m_state.objectById(resource->value("_object_id", ""));
    // An object still "presigned" has received no upload, so the upload is treated as not found.
    if (!object || object->state == "presigned")
        throw ServiceError(404, "uploaded_object_not_found");
    // On a size mismatch, the resource stays in "awaiting_upload", so the client can upload again
    // and retry.
    if (object->sizeBytes != expected)
        throw ServiceError(409, "resource_size_mismatch");
    object->state = "completed";
    (*resource)["size_bytes"] = object->sizeBytes;
    (*resource)["_scan_state"] = "scanning";
    (*resource)["_scan_done_ms"] = nowMilliseconds() + kScanMilliseconds;
    return Reply::json(resourceJson(*resource));
}

Reply LibraryRoutes::resourceDownload(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    Json *resource = resourceById(call.params.at(0));
    // Another user sees a resource awaiting upload as not found. Its owner gets past this check
    // but then gets 409, as everyone does for scanning or rejected resources.
    if (!resource ||
        (resource->value("_scan_state", "") == "awaiting_upload" && resource->at("_owner_id") != call.userId))
        throw ServiceError(404, "resource_not_found");
    settleScan(*resource);
    if (resource->value("_scan_state", "") != "clean")
        throw ServiceError(409, "resource_not_cleared_for_download");
    (*resource)["download_count"] = resource->value("download_count", 0) + 1;
    return Reply::json(
        Json{{"resource_id", resource->at("id")},
             {"state", "clean"},
             {"download_url", m_state.signedReadUrl(resource->at("_object_key").get<std::string>(), kReadLifetime)},
             {"expires_in", kReadLifetime}});
}

} // namespace studyservice
