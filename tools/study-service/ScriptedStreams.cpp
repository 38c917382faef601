/*
 * Holds stream plans that tests write and hands them out per request. add checks a control API
 * description and stores a ready Reply built from its chunks, status, headers and use count. take
 * returns a copy of the first plan whose pattern matches the raw or decoded path, and drops the
 * plan once its count runs out. toJson lists the plans and clear removes them all. One mutex
 * guards the plan list, so concurrent calls only ever see whole plans.
 */
#include "ScriptedStreams.h"

namespace studyservice {

namespace {

[[noreturn]] void refuse(const std::string &why)
{
    throw ServiceError(422, Json{{"code", kInvalidRequest}, {"message", why}});
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "e8 8d", "e88d" or "E8:8D": pairs of hexadecimal digits, anything else between pairs ignored.
std::string bytesFromHex(const std::string &text)
{
    std::string bytes;
    // high holds the first digit of a pair until its partner arrives; -1 means no digit is
    // pending.
    int high = -1;
    for (char c : text) {
        const int value = hexDigit(c);
        if (value < 0) {
            // A separator is allowed only between pairs, so "e8 8d" passes but "e 88d" is refused.
            if (high >= 0)
                refuse("\"hex\" must hold pairs of hexadecimal digits");
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            // Example: "4A" gives 4*16+10 = 74, one byte.
            bytes += static_cast<char>(high * 16 + value);
            high = -1;
        }
    }
    // An odd count of digits leaves half a pair at the end and is refused.
    if (high >= 0)
        refuse("\"hex\" must hold pairs of hexadecimal digits");
    return bytes;
}

} // namespace

void ScriptedStreams::add(const Json &description)
{
    if (!description.is_object())
        refuse("the plan must be a JSON object");
    Plan plan;
    plan.pattern = RequestPattern::fromJson(description);

    std::vector<StreamChunk> chunks;
    auto list = description.find("chunks");
    if (list == description.end() || !list->is_array())
        refuse("\"chunks\" must be a list");
    for (const Json &item : *list) {
        if (!item.is_object())
            refuse("every chunk must be an object");
        StreamChunk chunk;
        const bool hasText = item.contains("text");
        const bool hasHex = item.contains("hex");
        // Exactly one of the two is required; both or neither is refused.
        if (hasText == hasHex)
            refuse("every chunk needs either \"text\" or \"hex\"");
        if (hasText) {
            if (!item.at("text").is_string())
                refuse("\"text\" must be a text");
            chunk.bytes = item.at("text").get<std::string>();
        } else {
            if (!item.at("hex").is_string())
                refuse("\"hex\" must be a text");
            chunk.bytes = bytesFromHex(item.at("hex").get<std::string>());
        }
        // A missing or null delay leaves the chunk's default pause.
        if (auto delay = item.find("delay_ms"); delay != item.end() && !delay->is_null()) {
            if (!delay->is_number_integer() || delay->get<long long>() < 0)
                refuse("\"delay_ms\" must be a whole number of milliseconds");
            chunk.delay = std::chrono::milliseconds(delay->get<long long>());
        }
        chunks.push_back(std::move(chunk));
    }
    // Only the count is kept for the listing, because the chunks themselves move into the reply.
    plan.chunkCount = chunks.size();

    int status = 200;
    if (auto given = description.find("status"); given != description.end() && !given->is_null()) {
        if (!given->is_number_integer() || given->get<int>() < 100 || given->get<int>() > 599)
            refuse("\"status\" must be an HTTP status");
        status = given->get<int>();
    }
    plan.reply = Reply::eventStream(std::move(chunks), status);
    // Any headers that Reply::eventStream put in are dropped, so only the headers the plan names
    // are sent. The content type is held apart and is replaced only when the plan gives one.
    plan.reply.headers.clear();
    if (auto headers = description.find("headers"); headers != description.end() && !headers->is_null()) {
        if (!headers->is_object())
            refuse("\"headers\" must be an object of texts");
        for (auto it = headers->begin(); it != headers->end(); ++it) {
            if (!it.value().is_string())
                refuse("\"headers\" must be an object of texts");
            // Compared without case, so "Content-Type" and "content-type" both set contentType
            // instead of joining the header list.
            if (asciiLower(it.key()) == "content-type")
                plan.reply.contentType = it.value().get<std::string>();
            else
                plan.reply.headers.emplace_back(it.key(), it.value().get<std::string>());
        }
    }
    if (auto times = description.find("times"); times != description.end() && !times->is_null()) {
        if (!times->is_number_integer())
            refuse("\"times\" must be a whole number");
        // Without "times" a plan serves one request. A count of 0 or less keeps the plan until
        // clear.
        plan.remaining = times->get<int>();
    }

    std::lock_guard lock(m_mutex);
    m_plans.push_back(std::move(plan));
}

std::optional<Reply> ScriptedStreams::take(const std::string &method, const std::string &rawPath,
                                           const std::string &decodedPath)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_plans.begin(); it != m_plans.end(); ++it) {
        // Tried against both forms, so a pattern written either percent-encoded or decoded
        // matches.
        if (!it->pattern.matches(method, rawPath) && !it->pattern.matches(method, decodedPath))
            continue;
        Reply reply = it->reply;
        // A positive count is decremented, and the plan is erased when it reaches zero. A count of
        // 0 or less is never touched, so that plan answers every match. The reply was copied
        // before the erase, which would otherwise leave it dangling.
        if (it->remaining > 0 && --it->remaining == 0)
            m_plans.erase(it);
        return reply;
    }
    return std::nullopt;
}

Json ScriptedStreams::toJson() const
{
    std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (const Plan &plan : m_plans) {
        Json entry = Json::object();
        plan.pattern.writeTo(entry);
        entry.update(Json{
            {"status", plan.reply.status},
            {"chunks", plan.chunkCount},
            {"times", plan.remaining},
        });
        list.push_back(std::move(entry));
    }
    return list;
}

void ScriptedStreams::clear()
{
    std::lock_guard lock(m_mutex);
    m_plans.clear();
}

} // namespace studyservice
