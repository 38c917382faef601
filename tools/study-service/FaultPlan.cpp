/*
 * Parses, stores and hands out the planned faults of the control API. Fault::fromJson checks a
 * description key by key and refuses a malformed or pointless one with a 422, toJson writes a
 * fault back under the same keys, and reply turns one into the Reply to send. FaultPlan keeps its
 * faults in the order they were added, under one mutex. take gives a request the first fault that
 * matches it and counts down that fault's uses. It also remembers recent drops, so that an HTTP
 * stack's automatic resend of the same request is dropped too without spending another use.
 */
#include "FaultPlan.h"

namespace studyservice {

namespace {

// Every validation failure in fromJson ends here, so a bad description throws before any Fault is
// returned and never yields a half-read one.
[[noreturn]] void refuse(const std::string &why)
{
    throw ServiceError(422, Json{{"code", kInvalidRequest}, {"message", why}});
}

} // namespace

Fault Fault::fromJson(const Json &description, int defaultTimes)
{
    if (!description.is_object())
        refuse("the fault must be a JSON object");
    Fault fault;

    // The pattern is read from the same object as the fault's own keys, and toJson writes both
    // back into one object, so the two sets of keys sit side by side.
    fault.pattern = RequestPattern::fromJson(description);

    // For every key, a null value counts the same as a missing one. The status range is inclusive:
    // 100 and 599 pass, while 99 and 600 are refused.
    if (auto status = description.find("status"); status != description.end() && !status->is_null()) {
        if (!status->is_number_integer() || status->get<int>() < 100 || status->get<int>() > 599)
            refuse("\"status\" must be an HTTP status");
        fault.status = status->get<int>();
    }

    // "body" is kept as serialised JSON text and "raw_body" as the given text. Refusing both at
    // once means body always comes from exactly one source.
    const bool hasBody = description.contains("body") && !description.at("body").is_null();
    const bool hasRawBody = description.contains("raw_body") && !description.at("raw_body").is_null();
    if (hasBody && hasRawBody)
        refuse("give either \"body\" or \"raw_body\"");
    if (hasBody)
        fault.body = dumpJson(description.at("body"));
    if (hasRawBody) {
        if (!description.at("raw_body").is_string())
            refuse("\"raw_body\" must be a text");
        fault.body = description.at("raw_body").get<std::string>();
    }

    if (auto headers = description.find("headers"); headers != description.end() && !headers->is_null()) {
        if (!headers->is_object())
            refuse("\"headers\" must be an object of texts");
        for (auto it = headers->begin(); it != headers->end(); ++it) {
            if (!it.value().is_string())
                refuse("\"headers\" must be an object of texts");
            fault.headers.emplace_back(it.key(), it.value().get<std::string>());
        }
    }

    // A delay of 0 is accepted here, but on its own it changes nothing, so the final check refuses
    // a fault that has only that.
    if (auto delay = description.find("delay_ms"); delay != description.end() && !delay->is_null()) {
        if (!delay->is_number_integer() || delay->get<long long>() < 0)
            refuse("\"delay_ms\" must be a whole number of milliseconds");
        fault.delay = std::chrono::milliseconds(delay->get<long long>());
    }

    // The caller's default applies unless "times" is given. Any integer is accepted: 0 or less
    // never runs out, because take only counts down a positive count.
    fault.remaining = defaultTimes;
    if (auto times = description.find("times"); times != description.end() && !times->is_null()) {
        if (!times->is_number_integer())
            refuse("\"times\" must be a whole number");
        fault.remaining = times->get<int>();
    }

    if (auto drop = description.find("drop"); drop != description.end() && !drop->is_null()) {
        if (!drop->is_boolean())
            refuse("\"drop\" must be true or false");
        fault.drop = drop->get<bool>();
    }

    if (auto hold = description.find("hold"); hold != description.end() && !hold->is_null()) {
        if (!hold->is_string() || hold->get<std::string>().empty())
            refuse("\"hold\" must name a gate");
        fault.hold = hold->get<std::string>();
    }
    // This must come after "hold" is read, because the check below needs fault.hold to be set
    // already.
    if (auto answer = description.find("answer"); answer != description.end() && !answer->is_null()) {
        if (!answer->is_string() || (*answer != "on_arrival" && *answer != "on_release"))
            refuse("\"answer\" is \"on_arrival\" or \"on_release\"");
        if (!fault.hold)
            refuse("\"answer\" goes with \"hold\"");
        fault.answerOnArrival = *answer == "on_arrival";
    }

    if (auto cut = description.find("cut_at"); cut != description.end() && !cut->is_null()) {
        if (!cut->is_number_integer() || cut->get<long long>() < 0)
            refuse("\"cut_at\" must be a count of bytes");
        // cutAt is optional, so "cut_at": 0 is a set value. It still satisfies the "stall" check
        // below, which tests presence and not size.
        fault.cutAt = cut->get<std::size_t>();
    }
    if (auto stall = description.find("stall"); stall != description.end() && !stall->is_null()) {
        if (!stall->is_boolean())
            refuse("\"stall\" must be true or false");
        fault.stall = stall->get<bool>();
    }
    // This is checked only after both keys are read, since either may come first in the object.
    if (fault.stall && !fault.cutAt)
        refuse("\"stall\" needs \"cut_at\"");

    if (auto handled = description.find("handled_first"); handled != description.end() && !handled->is_null()) {
        if (!handled->is_boolean())
            refuse("\"handled_first\" must be true or false");
        fault.handledFirst = handled->get<bool>();
        // Only a true value needs "drop" or "status"; "handled_first": false is accepted alongside
        // anything.
        if (fault.handledFirst && !fault.drop && !fault.status)
            refuse("\"handled_first\" goes with \"drop\" or \"status\"");
    }

    // A body or headers without a status would otherwise go out under reply()'s default of 500, so
    // a status must be given explicitly.
    if (!fault.status && !fault.drop && (fault.body || !fault.headers.empty()))
        refuse("an answer needs a \"status\"");
    // At least one effect is required. For example, {"times": 2} alone is refused, while {"hold":
    // "g"} passes because of the hold.
    if (!fault.status && !fault.drop && !fault.hold && !fault.cutAt && fault.delay.count() == 0)
        refuse("the fault changes nothing: give \"status\", \"drop\", \"hold\", \"cut_at\" or \"delay_ms\"");
    return fault;
}

Json Fault::toJson() const
{
    // Headers go back out as an object. Every optional field is written as null when it is unset,
    // so each listed fault carries the same keys.
    Json headerObject = Json::object();
    for (const auto &[name, value] : headers)
        headerObject[name] = value;
    Json out = Json::object();
    pattern.writeTo(out);
    // "times" reports the uses still left rather than the number first given, and "answer" appears
    // only beside a hold.
    out.update(Json{
        {"status", status ? Json(*status) : Json(nullptr)},
        {"body", body ? Json(*body) : Json(nullptr)},
        {"headers", headerObject},
        {"delay_ms", delay.count()},
        {"times", remaining},
        {"drop", drop},
        {"hold", hold ? Json(*hold) : Json(nullptr)},
        {"answer", hold ? Json(answerOnArrival ? "on_arrival" : "on_release") : Json(nullptr)},
        {"cut_at", cutAt ? Json(*cutAt) : Json(nullptr)},
        {"stall", stall},
        {"handled_first", handledFirst},
    });
    return out;
}

Reply Fault::reply() const
{
    Reply reply;
    // A fault without a status, such as one that only delays or holds, defaults to 500 here.
    reply.status = status.value_or(500);
    bool typed = false;
    for (const auto &[name, value] : headers) {
        // A Content-Type header, matched case-insensitively, becomes the reply's content type
        // instead of an extra header, so it is never sent twice.
        if (asciiLower(name) == "content-type") {
            reply.contentType = value;
            typed = true;
        } else {
            reply.headers.emplace_back(name, value);
        }
    }
    if (body) {
        reply.body = *body;
        // A planned body with no content type of its own is labelled as JSON.
        if (!typed)
            reply.contentType = "application/json";
    }
    return reply;
}

bool Fault::matches(const std::string &requestMethod, const std::string &requestPath) const
{
    return pattern.matches(requestMethod, requestPath);
}

void FaultPlan::add(Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back(std::move(fault));
}

std::optional<Fault> FaultPlan::take(const RequestFacts &request)
{
    // A remembered drop is forgotten 3 seconds after it was last seen. Each resend refreshes the
    // time, so a chain of quick resends keeps matching.
    constexpr auto kResendWindow = std::chrono::seconds(3);
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);

    std::erase_if(m_recentDrops, [&](const RecentDrop &drop) { return now - drop.at > kResendWindow; });
    // A resend gets the remembered copy of the fault and leaves m_faults untouched, so it uses up
    // no count.
    for (RecentDrop &drop : m_recentDrops) {
        if (drop.identity == request.identity) {
            drop.at = now;
            return drop.fault;
        }
    }

    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // Each fault is tried against the raw path and then the decoded one; either match is
        // enough.
        if (!it->matches(request.method, request.rawPath) && !it->matches(request.method, request.decodedPath))
            continue;
        // The fault is copied before the erase below, which invalidates the iterator. With
        // "times": 2, the first take leaves 1 use and the second removes the fault. A count of 0
        // or less is never decremented and never removed.
        Fault applied = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            m_faults.erase(it);
        // A drop with handledFirst is not remembered, so its resend reaches the real handler and
        // gets a real answer.
        if (applied.drop && !applied.handledFirst)
            m_recentDrops.push_back(RecentDrop{request.identity, applied, now});
        return applied;
    }
    return std::nullopt;
}

void FaultPlan::clear()
{
    std::lock_guard lock(m_mutex);
    // Clearing also forgets recent drops, so a resend that arrives after a reset is no longer
    // dropped.
    m_faults.clear();
    m_recentDrops.clear();
}

Json FaultPlan::toJson() const
{
    std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (const Fault &fault : m_faults)
        list.push_back(fault.toJson());
    return list;
}

} // namespace studyservice
