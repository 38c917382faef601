/*
 * Matches requests to handlers by splitting both the pattern and the request path on '/' and
 * comparing them segment by segment. Handlers get a view of the underlying httplib request. Routes
 * are tried in the order they were added, and the first with matching segments and method wins. A
 * path that matches only under another method is still reported, so the caller can tell an unknown
 * path from a wrong method.
 */
#include "Router.h"

#include <httplib.h>

namespace studyservice {

namespace {

std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        // Every slash starts a new segment, so empty segments stay: "a//b" gives "a", "", "b", and
        // "a/" gives "a", "".
        segments.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return segments;
}

bool isParameter(const std::string &segment)
{
    return segment.size() >= 2 && segment.front() == '{' && segment.back() == '}';
}

} // namespace

Json RouteCall::jsonBody() const
{
    return parseObjectBody(request.body);
}

const std::string &RouteCall::bodyText() const
{
    return request.body;
}

std::optional<std::string> RouteCall::query(const std::string &name) const
{
    if (!request.has_param(name.c_str()))
        return std::nullopt;
    return request.get_param_value(name.c_str());
}

std::string RouteCall::header(const std::string &name) const
{
    return request.get_header_value(name.c_str());
}

bool RouteCall::prefersReducedMotion() const
{
    return asciiLower(header("Prefer")).find("reduced-motion") != std::string::npos;
}

void Router::add(const std::string &method, const std::string &pattern, Access access, RouteHandler handler)
{
    m_routes.push_back(Route{method, splitPath(pattern), access, std::move(handler)});
}

Router::Match Router::find(const std::string &method, const std::string &relativePath) const
{
    const auto segments = splitPath(relativePath);
    Match result;
    for (const Route &route : m_routes) {
        // Routes with a different segment count are skipped, so a parameter never spans a slash.
        if (route.segments.size() != segments.size())
            continue;
        std::vector<std::string> params;
        bool matches = true;
        for (std::size_t i = 0; i < segments.size() && matches; ++i) {
            if (isParameter(route.segments[i])) {
                // An empty segment can't fill a parameter, so "notifications//read" doesn't match
                // "notifications/{id}/read".
                if (segments[i].empty())
                    matches = false;
                else
                    params.push_back(percentDecode(segments[i]));
            } else {
                matches = route.segments[i] == segments[i];
            }
        }
        if (!matches)
            continue;
        result.pathKnown = true;
        // HEAD is answered like GET, as HTTP servers do.
        if (route.method == method || (method == "HEAD" && route.method == "GET")) {
            result.route = &route;
            result.params = std::move(params);
            return result;
        }
    }
    return result;
}

} // namespace studyservice
