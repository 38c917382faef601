#pragma once

#include "RequestPattern.h"
#include "Wire.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace studyservice {

// Answers that a test writes byte for byte: the next matching requests get the planned status,
// headers and body, the body written chunk by chunk with the planned pauses.
class ScriptedStreams
{
public:
    // Reads the control API's description; a malformed one is a 422.
    void add(const Json &description);
    // Consumes one use of the first plan that matches; its answer, ready to write.
    std::optional<Reply> take(const std::string &method, const std::string &rawPath, const std::string &decodedPath);
    Json toJson() const;
    void clear();

private:
    struct Plan
    {
        RequestPattern pattern;
        Reply reply;
        int remaining = 1; // 0 or less: until cleared
        std::size_t chunkCount = 0;
    };

    mutable std::mutex m_mutex;
    std::deque<Plan> m_plans;
};

} // namespace studyservice
