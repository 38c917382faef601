#pragma once

#include "Wire.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace studyservice {

struct User {
    std::string id;
    std::string email; // lower-case
    std::string name;
    std::string initials;
    std::optional<std::string> program;
    std::optional<std::string> yearLabel;
    std::optional<std::string> avatarUrl;
    std::optional<std::string> avatarObjectId;
    std::optional<std::string> bio;
    std::optional<std::string> timezone;
    bool profileCompleted = false;
    bool onboardingCompleted = false;

    Json toJson() const;
};

struct Notification {
    std::string id;
    std::string kind;
    std::string title;
    std::string body;
    std::string actionUrl;
    std::string entityType;
    std::string entityId;
    std::optional<std::string> readAt;
    bool read = false;
    std::string createdAt;

    Json toJson() const;
};

struct PushDevice {
    std::string installationId;
    std::string deviceToken;
    std::string environment;
    std::string bundleId;
    std::string appVersion;
    std::string locale;
};

struct PendingCode {
    std::string code;
    std::chrono::steady_clock::time_point sentAt;
    std::chrono::steady_clock::time_point expiresAt;
};

// Everything the service remembers between requests, in memory for the life of the process.
// Callers hold `mutex` while they read or change anything here.
class StudyState {
public:
    std::mutex mutex;

    std::map<std::string, User> users; // by id
    std::map<std::string, std::vector<Notification>> notifications; // by user id, newest first
    std::map<std::string, Json> billing; // by user id; users without an entry get the starter summary
    std::map<std::string, std::map<std::string, PushDevice>> pushDevices; // by user id, then installation id
    std::map<std::string, PendingCode> pendingCodes; // by e-mail address

    // Base of links that the service hands out for its own media, e.g. "http://127.0.0.1:8765".
    std::string publicBaseUrl;

    User *userById(const std::string &id);
    User *userByEmail(const std::string &email);
    // A new address becomes a user who has not been through onboarding yet.
    User &findOrCreateUser(const std::string &email);

    // Forgets everything except publicBaseUrl.
    void clear();

    // The initials the service derives from a display name: its first two characters, upper-cased.
    static std::string initialsFor(const std::string &name);
};

} // namespace studyservice
