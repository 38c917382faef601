/*
 * Test-control routes, all open without a token. They reset the service, add or clear faults and
 * delays, release holds, read or clear the request log, script streams, inspect or drop live
 * streams, mint tokens without the e-mail code flow and expire access tokens. Each route hands its
 * request to one of the registries shared with the serving side. reset reseeds the state under its
 * mutex and then clears the token, fault, log and stream registries.
 */
#include "ControlApi.h"

#include "AuthRoutes.h"
#include "SeedData.h"

namespace studyservice {

namespace {

Reply ok()
{
    return Reply::json(Json{{"ok", true}});
}

} // namespace

ControlApi::ControlApi(StudyState &state, TokenRegistry &tokens, FaultPlan &faults, RequestLog &log,
                       ScriptedStreams &scripted, StreamRegistry &streams)
    : m_state(state)
    , m_tokens(tokens)
    , m_faults(faults)
    , m_log(log)
    , m_scripted(scripted)
    , m_streams(streams)
{}

void ControlApi::registerRoutes(Router &router)
{
    router.add("POST", "reset", Access::Open, [this](RouteCall &) {
        reset();
        return ok();
    });
    router.add("POST", "fault", Access::Open, [this](RouteCall &call) { return addFault(call); });
    router.add("GET", "fault", Access::Open, [this](RouteCall &) { return Reply::json(m_faults.toJson()); });
    router.add("DELETE", "fault", Access::Open, [this](RouteCall &) {
        m_faults.clear();
        return ok();
    });
    router.add("POST", "delay", Access::Open, [this](RouteCall &call) { return addDelay(call); });
    router.add("GET", "holds", Access::Open, [this](RouteCall &) { return Reply::json(m_faults.holdsJson()); });
    // Releases the named hold and answers with the holds still left.
    router.add("POST", "release", Access::Open, [this](RouteCall &call) {
        const Json body = call.jsonBody();
        m_faults.release(requiredText(body, "hold"));
        return Reply::json(Json{{"ok", true}, {"holds", m_faults.holdsJson()}});
    });
    router.add("GET", "log", Access::Open, [this](RouteCall &) { return Reply::json(m_log.toJson()); });
    router.add("DELETE", "log", Access::Open, [this](RouteCall &) {
        m_log.clear();
        return ok();
    });
    router.add("POST", "issue-tokens", Access::Open, [this](RouteCall &call) { return issueTokens(call); });
    router.add("POST", "stream", Access::Open, [this](RouteCall &call) {
        // Parsing with exceptions off turns a body that is not JSON into a discarded value instead
        // of throwing. That value is handed to add as is.
        m_scripted.add(Json::parse(call.bodyText(), nullptr, false));
        return Reply::json(Json{{"ok", true}, {"streams", m_scripted.toJson()}});
    });
    router.add("GET", "stream", Access::Open, [this](RouteCall &) { return Reply::json(m_scripted.toJson()); });
    router.add("DELETE", "stream", Access::Open, [this](RouteCall &) {
        m_scripted.clear();
        return ok();
    });
    router.add("GET", "streams", Access::Open, [this](RouteCall &) { return Reply::json(m_streams.toJson()); });
    router.add("DELETE", "streams", Access::Open, [this](RouteCall &) {
        m_streams.clear();
        return ok();
    });
    router.add("POST", "expire-access-tokens", Access::Open, [this](RouteCall &) {
        m_tokens.expireAccessTokens();
        return ok();
    });
}

// Seeds with the current wall-clock time while holding the state mutex. The other registries are
// cleared after the lock is released.
void ControlApi::reset()
{
    {
        std::lock_guard lock(m_state.mutex);
        SeedData::seed(m_state, std::chrono::system_clock::now());
    }
    m_tokens.clear();
    m_faults.clear();
    m_log.clear();
    m_scripted.clear();
    m_streams.clear();
}

Reply ControlApi::addFault(RouteCall &call)
{
    // A body that is not JSON reaches Fault::fromJson as a discarded value. This route passes 1 as
    // its second argument, where addDelay passes 0.
    const Json description = Json::parse(call.bodyText(), nullptr, false);
    m_faults.add(Fault::fromJson(description, 1));
    return Reply::json(Json{{"ok", true}, {"faults", m_faults.toJson()}});
}

Reply ControlApi::addDelay(RouteCall &call)
{
    // A delay is a fault without an answer of its own; it stays until cleared unless "times" says otherwise.
    Json description = Json::parse(call.bodyText(), nullptr, false);
    // A discarded parse result is not an object, so a bad body answers 422 here. Only "delay_ms"
    // is checked, although the message also names "path".
    if (!description.is_object() || !description.contains("delay_ms"))
        throw ServiceError(422, Json{{"code", kInvalidRequest}, {"message", "give \"path\" and \"delay_ms\""}});
    // Removing these keys keeps a delay from also replacing the answer, however the body was
    // written.
    for (const char *answerKey : {"status", "body", "raw_body", "headers", "drop"})
        description.erase(answerKey);
    m_faults.add(Fault::fromJson(description, 0));
    return Reply::json(Json{{"ok", true}, {"faults", m_faults.toJson()}});
}

// Only an '@' is required, not a school domain as in sign-in. The user is created if new. Device
// name and client type default to "control" and "test".
Reply ControlApi::issueTokens(RouteCall &call)
{
    const Json body = call.jsonBody();
    const std::string email = asciiLower(trimmed(requiredText(body, "email")));
    if (email.find('@') == std::string::npos)
        throw ServiceError(422, kInvalidRequest);
    std::string userId;
    Json user;
    {
        std::lock_guard lock(m_state.mutex);
        User &found = m_state.findOrCreateUser(email);
        userId = found.id;
        user = found.toJson();
    }
    const TokenPair pair = m_tokens.issue(userId, optionalText(body, "device_name").value_or("control"),
                                          optionalText(body, "client_type").value_or("test"));
    return Reply::json(AuthRoutes::tokensJson(pair, user));
}

} // namespace studyservice
