#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace studyservice {

// Insertion order is kept so that answers read like the records they describe.
using Json = nlohmann::ordered_json;

// One piece of a streamed answer body: written after waiting `delay`.
struct StreamChunk
{
    std::string bytes;
    std::chrono::milliseconds delay{0};
};

// One answer, independent of the HTTP library so that route code stays plain.
struct Reply
{
    int status = 200;
    std::string body;
    std::string contentType; // empty: no Content-Type header
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the body goes out piece by piece (chunked) instead of `body`, and the connection is
    // watched so that a consumer that goes away is noticed during the pauses too.
    std::shared_ptr<const std::vector<StreamChunk>> stream;

    static Reply json(const Json &value, int status = 200);
    static Reply noContent();
    // The service's error body: {"detail": <code>} or {"detail": {...}}.
    static Reply error(int status, const Json &detail);
    static Reply eventStream(std::vector<StreamChunk> chunks, int status = 200);
};

// Server-Sent Events text of one event: "event: <name>" (left out when empty), one "data:" line per
// line of `data`, and the blank line that ends the event.
std::string sseEvent(const std::string &name, const std::string &data);

// Thrown by route code to give up with an error answer; the dispatcher turns it into a Reply.
class ServiceError : public std::exception
{
public:
    ServiceError(int status, Json detail);
    int status() const { return m_status; }
    const Json &detail() const { return m_detail; }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    int m_status;
    Json m_detail;
    std::string m_text;
};

// The answer to a body that is not what a route expects.
inline constexpr const char *kInvalidRequest = "invalid_request";

// Serialises without throwing on text that is not valid UTF-8 (request bodies are echoed back).
std::string dumpJson(const Json &value, int indent = -1);

// Request bodies: every route takes one JSON object. Type errors answer 422.
Json parseObjectBody(const std::string &text);
std::string requiredText(const Json &object, const char *key);
// Missing or null gives nothing; any other non-text value is a 422.
std::optional<std::string> optionalText(const Json &object, const char *key);
std::optional<bool> optionalBool(const Json &object, const char *key);
bool requiredBool(const Json &object, const char *key);

// ISO-8601 in UTC with "Z", or with a fixed offset such as +08:00 when offsetMinutes is not 0.
std::string isoTimestamp(std::chrono::system_clock::time_point time, bool milliseconds = false, int offsetMinutes = 0);

// A copy without the keys that begin with "_", at every depth: the service's own bookkeeping.
Json publicJson(const Json &value);

std::string randomHex(std::size_t bytes);
std::string percentDecode(std::string_view text);
std::string asciiLower(std::string text);
std::string trimmed(std::string_view text);

// Code points, for limits and initials of names written in any script.
std::vector<std::string> utf8Characters(std::string_view text);

} // namespace studyservice
