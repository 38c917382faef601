#pragma once

#include "Wire.h"

#include <string>

namespace studyservice {

// Which requests a planned answer (a fault or a scripted stream) applies to: a method, or any,
// and an exact path, or a prefix when the control API's path ends in "*".
struct RequestPattern
{
    std::string method; // upper-case; empty matches every method
    std::string path;   // without the trailing "*" of a prefix
    bool prefix = false;

    // Reads "method" and "path" of a control API description; a malformed one is a 422.
    static RequestPattern fromJson(const Json &description);
    bool matches(const std::string &requestMethod, const std::string &requestPath) const;
    // The "method" and "path" members as the control API lists them.
    void writeTo(Json &object) const;
};

} // namespace studyservice
