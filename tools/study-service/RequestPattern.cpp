/*
 * Parses the control API's method-and-path descriptions into patterns, tests requests against them
 * and writes them back in the same form. A trailing "*" on the path becomes the prefix flag, and a
 * method of "*" or none becomes the empty method. writeTo restores both, so a listed pattern reads
 * as it was given.
 */
#include "RequestPattern.h"

namespace studyservice {

namespace {

std::string asciiUpper(std::string text)
{
    for (char &c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

[[noreturn]] void refuse(const std::string &why)
{
    throw ServiceError(422, Json{{"code", kInvalidRequest}, {"message", why}});
}

} // namespace

RequestPattern RequestPattern::fromJson(const Json &description)
{
    RequestPattern pattern;
    auto path = description.find("path");
    if (path == description.end() || !path->is_string() || path->get<std::string>().empty() ||
        path->get<std::string>().front() != '/')
        refuse("\"path\" must be a text that starts with /");
    pattern.path = path->get<std::string>();
    if (pattern.path.back() == '*') {
        pattern.prefix = true;
        pattern.path.pop_back();
    }
    if (auto method = description.find("method"); method != description.end() && !method->is_null()) {
        if (!method->is_string())
            refuse("\"method\" must be a text");
        // Upper-cased so that a description written as "get" still compares equal to an upper-case
        // request method.
        pattern.method = asciiUpper(method->get<std::string>());
        if (pattern.method == "*")
            pattern.method.clear();
    }
    return pattern;
}

bool RequestPattern::matches(const std::string &requestMethod, const std::string &requestPath) const
{
    if (!method.empty() && method != requestMethod)
        return false;
    return prefix ? requestPath.compare(0, path.size(), path) == 0 : requestPath == path;
}

void RequestPattern::writeTo(Json &object) const
{
    object["method"] = method.empty() ? "*" : method;
    object["path"] = prefix ? path + "*" : path;
}

} // namespace studyservice
