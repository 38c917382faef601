#pragma once

#include "Wire.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace studyservice {

struct User
{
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

struct Notification
{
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

struct PushDevice
{
    std::string installationId;
    std::string deviceToken;
    std::string environment;
    std::string bundleId;
    std::string appVersion;
    std::string locale;
};

// One object of the object store, from its presign to its completion.
struct StoredObject
{
    std::string id;
    std::string objectKey;
    std::string ownerId;
    std::string purpose;
    std::string fileName;
    std::string mimeType;
    long long sizeBytes = 0;
    std::string state; // "presigned", then "uploaded" once its bytes arrived, then "completed"
    std::string bytes;
    long long uploadExpires = 0; // seconds since the epoch
};

struct PendingCode
{
    std::string code;
    std::chrono::steady_clock::time_point sentAt;
    std::chrono::steady_clock::time_point expiresAt;
};

// Everything the service remembers between requests, in memory for the life of the process.
// Callers hold `mutex` while they read or change anything here.
class StudyState
{
public:
    std::mutex mutex;

    std::map<std::string, User> users;                              // by id
    std::map<std::string, std::vector<Notification>> notifications; // by user id, newest first
    std::map<std::string, Json> billing; // by user id; users without an entry get the starter summary
    std::map<std::string, std::map<std::string, PushDevice>> pushDevices; // by user id, then installation id
    std::map<std::string, PendingCode> pendingCodes;                      // by e-mail address
    std::map<std::string, StoredObject> objects;                          // by object id

    // The study catalogue, held in its wire form; keys that begin with "_" are the service's own
    // bookkeeping and never leave it (see publicJson).
    Json courses = Json::array();                                    // Course records without their lessons
    std::map<std::string, Json> lessons;                             // full Lesson records, by id
    std::map<std::string, std::map<std::string, Json>> quizAttempts; // user -> quiz item id -> AttemptResult
    Json reviewCards = Json::array();                                // review cards of the demo term, in due order
    std::map<std::string, std::set<std::string>> gradedCards;        // user -> cards graded today
    Json coursewares = Json::array();         // LogicalCourseware records without their latest job
    std::map<std::string, Json> agentThreads; // by id; "_job_id" names the latest job
    std::map<std::string, Json> agentJobs;    // by id; "_run" holds the events its stream plays
    Json deadlines = Json::array();
    std::map<std::string, std::map<std::string, std::string>> deadlineStates; // user -> deadline -> state
    std::map<std::string, std::map<std::string, Json>> notebooks;             // user -> course id -> Notebook
    Json resources = Json::array(); // SharedResource records; "_owner_id", "_scan_state", "_object_id"
    Json posts = Json::array();     // posts and replies, newest first; "_author_id"
    std::map<std::string, std::map<std::string, std::set<std::string>>> interactions; // post -> kind -> users
    std::map<std::string, std::set<std::string>> follows;                             // user -> the users they follow
    Json dmThreads = Json::array();                                                   // "_members" names both people
    std::map<std::string, Json> dmMessages;             // thread id -> messages, oldest first
    std::map<std::string, Json> moodle;                 // user -> link state and course catalogue
    std::map<std::string, Json> assistantConversations; // by id; "_owner_id", "_messages"
    std::map<std::string, Json> weeks;                  // user -> Dashboard.Week

    // Base of links that the service hands out for its own media, e.g. "http://127.0.0.1:8765".
    std::string publicBaseUrl;

    User *userById(const std::string &id);
    User *userByEmail(const std::string &email);
    // A new address becomes a user who has not been through onboarding yet.
    User &findOrCreateUser(const std::string &email);

    StoredObject *objectById(const std::string &id);
    StoredObject *objectByKey(const std::string &objectKey);
    // A read link that the object store serves for `lifetimeSeconds`.
    std::string signedReadUrl(const std::string &objectKey, long long lifetimeSeconds) const;

    // The user as another person sees them (no e-mail address).
    Json publicUser(const std::string &userId) const;
    // The short person card, with whether `viewerId` follows them.
    Json personCard(const std::string &userId, const std::string &viewerId) const;
    Json *courseById(const std::string &id);

    // Forgets everything except publicBaseUrl.
    void clear();

    // The initials the service derives from a display name: its first two characters, upper-cased.
    static std::string initialsFor(const std::string &name);
};

} // namespace studyservice
