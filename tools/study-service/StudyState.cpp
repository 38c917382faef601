#include "StudyState.h"

namespace studyservice {

namespace {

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
    do {
        user.id = "u_" + randomHex(6);
    } while (users.count(user.id) != 0);
    const auto at = user.email.find('@');
    user.name = at == std::string::npos || at == 0 ? user.email : user.email.substr(0, at);
    user.initials = initialsFor(user.name);
    user.timezone = "Asia/Shanghai";
    auto [it, inserted] = users.emplace(user.id, std::move(user));
    return it->second;
}

void StudyState::clear()
{
    users.clear();
    notifications.clear();
    billing.clear();
    pushDevices.clear();
    pendingCodes.clear();
}

std::string StudyState::initialsFor(const std::string &name)
{
    std::string initials;
    const auto characters = utf8Characters(name);
    for (std::size_t i = 0; i < characters.size() && i < 2; ++i) {
        std::string character = characters[i];
        if (character.size() == 1 && character[0] >= 'a' && character[0] <= 'z')
            character[0] = static_cast<char>(character[0] - 'a' + 'A');
        initials += character;
    }
    return initials.empty() ? "O" : initials;
}

} // namespace studyservice
