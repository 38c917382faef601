/*
 * Builds the service's answers without depending on the HTTP library, and supplies the small
 * helpers that route code leans on. These cover JSON serialising, strict readers of request
 * fields, ISO-8601 timestamps, removal of bookkeeping keys, random hex ids and byte-level text
 * helpers. The field readers assume parseObjectBody has already guaranteed a JSON object. Any type
 * mismatch throws ServiceError(422, kInvalidRequest), which the dispatcher turns into a Reply.
 * randomHex keeps one random_device behind a function-local mutex, so it may be called from
 * several threads at once.
 */
#include "Wire.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

namespace studyservice {

// Goes through dumpJson, so a value holding text that is not valid UTF-8 is serialised with
// replacements instead of throwing while the reply is built.
Reply Reply::json(const Json &value, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = dumpJson(value);
    reply.contentType = "application/json";
    return reply;
}

// Body and contentType stay empty, so a 204 goes out with no Content-Type header.
Reply Reply::noContent()
{
    Reply reply;
    reply.status = 204;
    return reply;
}

// Wraps the detail under one key: error(404, "not_found") gives {"detail":"not_found"}, and an
// object detail is nested unchanged.
Reply Reply::error(int status, const Json &detail)
{
    return json(Json{{"detail", detail}}, status);
}

// The chunks are moved into a shared immutable vector, so copies of the Reply all point at the
// same chunks instead of duplicating them.
Reply Reply::eventStream(std::vector<StreamChunk> chunks, int status)
{
    Reply reply;
    reply.status = status;
    reply.contentType = "text/event-stream";
    reply.headers.emplace_back("Cache-Control", "no-cache");
    reply.stream = std::make_shared<const std::vector<StreamChunk>>(std::move(chunks));
    return reply;
}

// Splits the data at each '\n' and writes one data line per piece: "a\nb" gives "data: a\ndata:
// b\n". Empty data still gives a single "data: " line. A '\r' inside the data stays inside its
// line.
std::string sseEvent(const std::string &name, const std::string &data)
{
    std::string text;
    if (!name.empty())
        text += "event: " + name + "\n";
    std::size_t start = 0;
    while (true) {
        const auto end = data.find('\n', start);
        text += "data: " + data.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return text + "\n";
}

// m_text is built once here so that what() can return a pointer that lives as long as the
// exception. The detail is dumped as JSON, so status 422 with "invalid_request" reads 422
// "invalid_request" with the quotes.
ServiceError::ServiceError(int status, Json detail)
    : m_status(status)
    , m_detail(std::move(detail))
    , m_text(std::to_string(status) + " " + dumpJson(m_detail))
{}

std::string dumpJson(const Json &value, int indent)
{
    // An indent of -1 gives compact output, and error_handler_t::replace substitutes invalid UTF-8
    // instead of throwing.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

Json parseObjectBody(const std::string &text)
{
    // The non-throwing parse returns a discarded value for malformed text. Bad JSON and valid JSON
    // that is not an object, such as an array or a number, therefore end in the same 422.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw ServiceError(422, kInvalidRequest);
    return parsed;
}

std::string requiredText(const Json &object, const char *key)
{
    // A null value fails the is_string check, so a required text key never accepts null.
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw ServiceError(422, kInvalidRequest);
    return it->get<std::string>();
}

std::optional<std::string> optionalText(const Json &object, const char *key)
{
    auto it = object.find(key);
    // Missing and null are treated alike, so a client may send null to mean "not given".
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw ServiceError(422, kInvalidRequest);
    return it->get<std::string>();
}

std::optional<bool> optionalBool(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_boolean())
        throw ServiceError(422, kInvalidRequest);
    return it->get<bool>();
}

bool requiredBool(const Json &object, const char *key)
{
    // Built on optionalBool, so a missing key, a null and a non-boolean all end in the same 422.
    auto value = optionalBool(object, key);
    if (!value)
        throw ServiceError(422, kInvalidRequest);
    return *value;
}

// The offset is added to the instant before gmtime_r runs, so the fields show the wall time at
// that offset. For example, 12:00:00.250Z with offset 480 and milliseconds on gives
// 20:00:00.250+08:00.
std::string isoTimestamp(std::chrono::system_clock::time_point time, bool milliseconds, int offsetMinutes)
{
    using namespace std::chrono;
    const auto shifted = time + minutes(offsetMinutes);
    // floor rounds toward minus infinity, so the remainder used for the fraction is never
    // negative, even for instants before the epoch.
    const auto whole = floor<seconds>(shifted);
    const std::time_t t = system_clock::to_time_t(whole);
    std::tm fields{};
    gmtime_r(&t, &fields);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &fields);
    std::string result = text;
    if (milliseconds) {
        const auto ms = duration_cast<std::chrono::milliseconds>(shifted - whole).count();
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms));
        result += fraction;
    }
    if (offsetMinutes == 0) {
        result += "Z";
    } else {
        // The sign is printed separately from the magnitude: -330 gives magnitude 330 and prints
        // -05:30.
        const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        char offset[16];
        std::snprintf(offset, sizeof offset, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                      magnitude % 60);
        result += offset;
    }
    return result;
}

// Recurses through objects and arrays alike, so "_" keys are removed inside array elements too. An
// empty key is kept because it has no first character to test.
Json publicJson(const Json &value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!it.key().empty() && it.key().front() == '_')
                continue;
            out[it.key()] = publicJson(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &item : value)
            out.push_back(publicJson(item));
        return out;
    }
    return value;
}

// Each byte takes the low eight bits of one random_device draw and becomes two lowercase hex
// digits, so bytes=8 gives 16 characters.
std::string randomHex(std::size_t bytes)
{
    static std::mutex mutex;
    static std::random_device device;
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    // The lock is held only around the draws, because the shared device is what needs serialising.
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned value = device() & 0xffu;
        out += digits[value >> 4];
        out += digits[value & 0xfu];
    }
    return out;
}

// A '%' becomes a byte only when two hex digits follow it. "%zz" and a trailing "%4" are copied
// unchanged, and '+' is not turned into a space.
std::string percentDecode(std::string_view text)
{
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Only A-Z change, so the bytes of multi-byte UTF-8 sequences pass through untouched.
std::string asciiLower(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Only the six ASCII whitespace characters count. An input of all spaces ends with begin == end
// and gives an empty string.
std::string trimmed(std::string_view text)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// The length comes from the lead byte alone and continuation bytes are not checked. A stray
// continuation byte (0x80-0xbf) counts as a one-byte character.
std::vector<std::string> utf8Characters(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (lead >= 0xf0)
            length = 4;
        else if (lead >= 0xe0)
            length = 3;
        else if (lead >= 0xc0)
            length = 2;
        // The clamp means a sequence cut off at the end of the text yields the bytes that remain
        // instead of reading past the end.
        length = std::min(length, text.size() - i);
        out.emplace_back(text.substr(i, length));
        i += length;
    }
    return out;
}

} // namespace studyservice
