/*
 * Holds the service's in-memory records and the lookups over them. Users are found by id or by
 * lower-cased e-mail, created on first sign-in with a random unused id, and turned into JSON in
 * full, as a public profile without e-mail, or as a short card for one viewer. Stored objects are
 * found by id or by object key, and read links are signed with an expiry in epoch seconds. None of
 * these methods lock; callers hold StudyState::mutex around every call.
 */
#include "StudyState.h"

#include "ObjectSigning.h"

namespace studyservice {

namespace {

// Absent optional fields become JSON null rather than being left out, so their keys are still
// present in the output.
Json optionalJson(const std::optional<std::string> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

Json User::toJson() const
{
    return Json{
        {"id", id},
        {"email", email},
        {"name", name},
        {"initials", initials},
        {"program", optionalJson(program)},
        {"year_label", optionalJson(yearLabel)},
        {"avatar_url", optionalJson(avatarUrl)},
        {"bio", optionalJson(bio)},
        {"timezone", optionalJson(timezone)},
        {"profile_completed", profileCompleted},
        {"onboarding_completed", onboardingCompleted},
    };
}

Json Notification::toJson() const
{
    return Json{
        {"id", id},
        {"kind", kind},
        {"title", title},
        {"body", body},
        {"action_url", actionUrl},
        {"entity_type", entityType},
        {"entity_id", entityId},
        {"read_at", optionalJson(readAt)},
        {"read", read},
        {"created_at", createdAt},
    };
}

User *StudyState::userById(const std::string &id)
{
    auto it = users.find(id);
    return it == users.end() ? nullptr : &it->second;
}

User *StudyState::userByEmail(const std::string &email)
{
    // Lower-cases the wanted address and scans every user, since users are keyed by id; a match
    // works because stored addresses are lower-cased when the user is created.
    const std::string wanted = asciiLower(email);
    for (auto &[id, user] : users) {
        if (user.email == wanted)
            return &user;
    }
    return nullptr;
}

User &StudyState::findOrCreateUser(const std::string &email)
{
    if (User *existing = userByEmail(email))
        return *existing;
    User user;
    user.email = asciiLower(email);
    // Random ids are redrawn until one is unused, so an existing user is never overwritten.
    do {
        user.id = "u_" + randomHex(6);
    } while (users.count(user.id) != 0);
    const auto at = user.email.find('@');
    user.name = at == std::string::npos || at == 0 ? user.email : user.email.substr(0, at);
    user.initials = initialsFor(user.name);
    // New users get this fixed default time zone.
    user.timezone = "Asia/Shanghai";
    auto [it, inserted] = users.emplace(user.id, std::move(user));
    return it->second;
}

StoredObject *StudyState::objectById(const std::string &id)
{
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

StoredObject *StudyState::objectByKey(const std::string &objectKey)
{
    for (auto &[id, object] : objects) {
        if (object.objectKey == objectKey)
            return &object;
    }
    return nullptr;
}

std::string StudyState::signedReadUrl(const std::string &objectKey, long long lifetimeSeconds) const
{
    // The expiry is absolute epoch seconds; e.g. now 1000 with lifetime 900 gives expires=1900.
    // The object store recomputes the GET signature from the key and this value, so a link with
    // either changed is refused.
    const long long expires =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() +
        lifetimeSeconds;
    return publicBaseUrl + "/_objects/" + encodeObjectKey(objectKey) +
           "?signature=" + objectSignature("GET", objectKey, expires) + "&expires=" + std::to_string(expires);
}

Json StudyState::publicUser(const std::string &userId) const
{
    auto it = users.find(userId);
    // Unknown ids still yield a record, with the id, a fixed placeholder name and "?" initials, so
    // removed authors render instead of failing.
    if (it == users.end())
        return Json{{"id", userId}, {"name", "已注销用户"}, {"initials", "?"}};
    Json user = it->second.toJson();
    user.erase("email");
    return user;
}

Json StudyState::personCard(const std::string &userId, const std::string &viewerId) const
{
    Json card = Json::object();
    auto it = users.find(userId);
    const User *user = it == users.end() ? nullptr : &it->second;
    card["id"] = userId;
    card["name"] = user ? user->name : "已注销用户";
    card["initials"] = user ? user->initials : "?";
    card["program"] = user && user->program ? Json(*user->program) : Json(nullptr);
    card["year_label"] = user && user->yearLabel ? Json(*user->yearLabel) : Json(nullptr);
    card["avatar_url"] = user && user->avatarUrl ? Json(*user->avatarUrl) : Json(nullptr);
    auto followed = follows.find(viewerId);
    // False when the viewer follows nobody, or follows others but not this user.
    card["following"] = followed != follows.end() && followed->second.count(userId) != 0;
    return card;
}

Json *StudyState::courseById(const std::string &id)
{
    for (Json &course : courses) {
        if (course.value("id", "") == id)
            return &course;
    }
    return nullptr;
}

void StudyState::clear()
{
    users.clear();
    notifications.clear();
    billing.clear();
    pushDevices.clear();
    pendingCodes.clear();
    objects.clear();
    // Assigns fresh empty arrays so these members keep their JSON array type for later pushes.
    courses = Json::array();
    lessons.clear();
    quizAttempts.clear();
    reviewCards = Json::array();
    gradedCards.clear();
    coursewares = Json::array();
    agentThreads.clear();
    agentJobs.clear();
    deadlines = Json::array();
    deadlineStates.clear();
    notebooks.clear();
    resources = Json::array();
    posts = Json::array();
    interactions.clear();
    follows.clear();
    dmThreads = Json::array();
    dmMessages.clear();
    moodle.clear();
    assistantConversations.clear();
    weeks.clear();
}

std::string StudyState::initialsFor(const std::string &name)
{
    std::string initials;
    const auto characters = utf8Characters(name);
    for (std::size_t i = 0; i < characters.size() && i < 2; ++i) {
        std::string character = characters[i];
        // Only ASCII lower-case letters are upper-cased; multi-byte UTF-8 characters are kept as
        // they are.
        if (character.size() == 1 && character[0] >= 'a' && character[0] <= 'z')
            character[0] = static_cast<char>(character[0] - 'a' + 'A');
        initials += character;
    }
    // A name with no characters gives "O".
    return initials.empty() ? "O" : initials;
}

} // namespace studyservice
