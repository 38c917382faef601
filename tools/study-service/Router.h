#pragma once

#include "Wire.h"

#include <functional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
}

namespace studyservice {

enum class Access {
    Open,     // sign-in calls and the control API
    SignedIn, // needs a valid "Authorization: Bearer <access token>"
};

// What a route handler gets: the request, the decoded path parameters in pattern order, and for
// signed-in routes who is calling.
struct RouteCall
{
    const httplib::Request &request;
    std::vector<std::string> params;
    std::string userId;
    std::string sessionId;

    // The request body as a JSON object; anything else is a 422.
    Json jsonBody() const;
    const std::string &bodyText() const;
    // A query item as sent (decoded), or nothing.
    std::optional<std::string> query(const std::string &name) const;
    // A request header's value, or the empty text.
    std::string header(const std::string &name) const;
    // Whether the request asks for an answer without animation ("Prefer: reduced-motion").
    bool prefersReducedMotion() const;
};

using RouteHandler = std::function<Reply(RouteCall &)>;

// Matches raw request paths segment by segment, so that an id that arrives percent-encoded
// ("a%2Fb") stays one segment and reaches the handler decoded.
class Router
{
public:
    // `pattern` is relative to the router's base, e.g. "notifications/{id}/read".
    void add(const std::string &method, const std::string &pattern, Access access, RouteHandler handler);

    struct Route
    {
        std::string method;
        std::vector<std::string> segments; // "{…}" marks a parameter
        Access access;
        RouteHandler handler;
    };

    struct Match
    {
        const Route *route = nullptr;
        std::vector<std::string> params;
        bool pathKnown = false; // some route has this path, perhaps with another method
    };

    // `relativePath` is the raw (still percent-encoded) path below the base, without a leading slash.
    Match find(const std::string &method, const std::string &relativePath) const;

private:
    std::vector<Route> m_routes;
};

} // namespace studyservice
