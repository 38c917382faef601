/*
 * Serves the signed-in student's account endpoints of the local study service over one shared
 * StudyState. registerRoutes binds each method and path to a member; each handler takes the
 * state's mutex, looks the caller up through currentUser, then reads or edits that user's records.
 * Request bodies are parsed and checked before the lock is taken where they do not depend on the
 * state. Edits to a user are made on a copy and assigned back only after every field has passed,
 * so a 422 or 404 leaves the stored record as it was.
 */
#include "AccountRoutes.h"

#include "SeedData.h"

#include <algorithm>

namespace studyservice {

namespace {

// Counted in UTF-8 characters after trimming, not in bytes, so 80 characters of multi-byte script
// pass just as 80 ASCII letters do.
constexpr std::size_t kMaxNameCharacters = 80;

// PATCH semantics for an optional text: absent leaves it, null clears it, a text replaces it.
void patchOptionalText(const Json &body, const char *key, std::optional<std::string> &field)
{
    // Any value that is neither null nor a string, such as a number or an array, is refused with
    // 422 rather than ignored.
    auto it = body.find(key);
    if (it == body.end())
        return;
    if (it->is_null())
        field.reset();
    else if (it->is_string())
        field = it->get<std::string>();
    else
        throw ServiceError(422, kInvalidRequest);
}

} // namespace

AccountRoutes::AccountRoutes(StudyState &state)
    : m_state(state)
{}

void AccountRoutes::registerRoutes(Router &router)
{
    // Every route here needs a signed-in caller, so call.userId is set when a handler runs; the
    // user it names may still be gone, which currentUser reports as 401.
    router.add("GET", "me", Access::SignedIn, [this](RouteCall &call) { return me(call); });
    router.add("PATCH", "me", Access::SignedIn, [this](RouteCall &call) { return patchMe(call); });
    router.add("PUT", "me/profile", Access::SignedIn, [this](RouteCall &call) { return putProfile(call); });
    router.add("POST", "push/devices", Access::SignedIn, [this](RouteCall &call) { return registerPushDevice(call); });
    router.add("DELETE", "push/devices/{installationId}", Access::SignedIn,
               [this](RouteCall &call) { return unregisterPushDevice(call); });
    router.add("GET", "notifications", Access::SignedIn, [this](RouteCall &call) { return notifications(call); });
    router.add("POST", "notifications/{id}/read", Access::SignedIn,
               [this](RouteCall &call) { return markNotificationRead(call); });
    router.add("GET", "billing/summary", Access::SignedIn, [this](RouteCall &call) { return billingSummary(call); });
}

User &AccountRoutes::currentUser(const RouteCall &call)
{
    // Throwing here unwinds through the handler's lock_guard, so the mutex is released on the 401
    // path too.
    User *user = m_state.userById(call.userId);
    if (!user)
        throw ServiceError(401, "session_expired");
    return *user;
}

std::string AccountRoutes::validatedName(const std::string &name)
{
    // Trimming comes first, so a name of only spaces becomes empty and is refused; an 81-character
    // name is refused and an 80-character one is accepted, trimmed.
    std::string clean = trimmed(name);
    if (clean.empty() || utf8Characters(clean).size() > kMaxNameCharacters)
        throw ServiceError(422, "invalid_name");
    return clean;
}

Reply AccountRoutes::me(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    return Reply::json(currentUser(call).toJson());
}

Reply AccountRoutes::patchMe(RouteCall &call)
{
    // Parsed before locking; a malformed body fails without touching the state.
    const Json body = call.jsonBody();
    std::lock_guard lock(m_state.mutex);
    User &user = currentUser(call);
    // Work on a copy so that a refused field leaves the whole record unchanged.
    User changed = user;
    if (auto it = body.find("name"); it != body.end()) {
        if (!it->is_string())
            throw ServiceError(422, kInvalidRequest);
        changed.name = validatedName(it->get<std::string>());
        // Initials are recomputed only when a name arrives; a patch without a name keeps the
        // stored initials.
        changed.initials = StudyState::initialsFor(changed.name);
    }
    patchOptionalText(body, "program", changed.program);
    patchOptionalText(body, "year_label", changed.yearLabel);
    patchOptionalText(body, "bio", changed.bio);
    // An absent key leaves the flag unchanged; only a present boolean sets it.
    if (auto onboarded = optionalBool(body, "onboarding_completed"))
        changed.onboardingCompleted = *onboarded;
    // Commit point: nothing before this line has changed the stored user.
    user = std::move(changed);
    return Reply::json(user.toJson());
}

Reply AccountRoutes::putProfile(RouteCall &call)
{
    const Json body = call.jsonBody();
    // Unlike PATCH, the name is required here, and all three fields are checked before the lock.
    const std::string name = validatedName(requiredText(body, "name"));
    const auto avatarObjectId = optionalText(body, "avatar_object_id");
    const bool markComplete = requiredBool(body, "mark_complete");

    std::lock_guard lock(m_state.mutex);
    User &user = currentUser(call);
    User changed = user;
    changed.name = name;
    changed.initials = StudyState::initialsFor(name);
    if (avatarObjectId) {
        // Only a completed avatar upload of the caller's own can become the avatar.
        const StoredObject *object = m_state.objectById(*avatarObjectId);
        // Missing, foreign, unfinished or wrongly-purposed objects all get the same 404; an object
        // that is already the user's avatar may be sent again even if its purpose is not avatar.
        if (!object || object->ownerId != call.userId || object->state != "completed" ||
            (object->purpose != "avatar" && object->id != user.avatarObjectId))
            throw ServiceError(404, "avatar_object_not_found");
        changed.avatarObjectId = *avatarObjectId;
        // The read URL is signed for 365 × 24 × 3600 = 31,536,000 seconds.
        changed.avatarUrl = m_state.signedReadUrl(object->objectKey, 365ll * 24 * 3600);
    }
    if (markComplete) {
        // Completion needs an avatar, either kept from before or set in this same call.
        if (!changed.avatarObjectId && !changed.avatarUrl)
            throw ServiceError(422, "profile_avatar_required");
        changed.profileCompleted = true;
    }
    user = std::move(changed);
    return Reply::json(user.toJson());
}

Reply AccountRoutes::registerPushDevice(RouteCall &call)
{
    const Json body = call.jsonBody();
    PushDevice device;
    device.deviceToken = requiredText(body, "device_token");
    device.environment = requiredText(body, "environment");
    device.bundleId = requiredText(body, "bundle_id");
    device.installationId = requiredText(body, "installation_id");
    device.appVersion = requiredText(body, "app_version");
    device.locale = requiredText(body, "locale");
    // Only the token and the installation id must be non-empty; the other texts must be present
    // but may be empty.
    if (device.deviceToken.empty() || device.installationId.empty())
        throw ServiceError(422, kInvalidRequest);

    std::lock_guard lock(m_state.mutex);
    currentUser(call);
    // Keyed by user, then installation id: registering the same installation again replaces its
    // earlier record.
    m_state.pushDevices[call.userId][device.installationId] = device;
    return Reply::json(Json{
        {"installation_id", device.installationId},
        {"environment", device.environment},
        {"bundle_id", device.bundleId},
        {"app_version", device.appVersion},
        {"locale", device.locale},
        {"registered", true},
    });
}

Reply AccountRoutes::unregisterPushDevice(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    currentUser(call);
    // Deleting a registration that does not exist is fine: sign-out sends it either way.
    m_state.pushDevices[call.userId].erase(call.params.at(0));
    return Reply::noContent();
}

Reply AccountRoutes::notifications(RouteCall &call)
{
    // Missing means "false"; the value is lowercased, so "TRUE" and "1" ask for unread only and
    // any other text means all.
    const std::string unreadOnly = asciiLower(call.query("unread_only").value_or("false"));
    const bool onlyUnread = unreadOnly == "true" || unreadOnly == "1";

    std::lock_guard lock(m_state.mutex);
    currentUser(call);
    Json items = Json::array();
    for (const Notification &n : m_state.notifications[call.userId]) {
        if (!onlyUnread || !n.read)
            items.push_back(n.toJson());
    }
    // The total counts the items after filtering, not every notification the user has.
    const auto total = items.size();
    return Reply::json(Json{{"items", std::move(items)}, {"total", total}});
}

Reply AccountRoutes::markNotificationRead(RouteCall &call)
{
    const std::string &id = call.params.at(0);
    std::lock_guard lock(m_state.mutex);
    currentUser(call);
    for (Notification &n : m_state.notifications[call.userId]) {
        if (n.id != id)
            continue;
        // Marking is idempotent: readAt keeps the time of the first read, and a repeat call
        // returns the same record.
        if (!n.read) {
            n.read = true;
            n.readAt = isoTimestamp(std::chrono::system_clock::now(), true);
        }
        return Reply::json(n.toJson());
    }
    throw ServiceError(404, "notification_not_found");
}

Reply AccountRoutes::billingSummary(RouteCall &call)
{
    std::lock_guard lock(m_state.mutex);
    currentUser(call);
    // The summary is created on first request and stored, so later calls return the same plan
    // until the state is reset.
    auto it = m_state.billing.find(call.userId);
    if (it == m_state.billing.end())
        it = m_state.billing.emplace(call.userId, SeedData::starterBillingSummary(std::chrono::system_clock::now()))
                 .first;
    return Reply::json(it->second);
}

} // namespace studyservice
