#pragma once

#include "Wire.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace studyservice {

struct LoggedRequest
{
    std::string method;
    std::string path;                                         // as sent, still percent-encoded
    std::string query;                                        // as sent, without the "?"
    std::vector<std::pair<std::string, std::string>> headers; // lower-case names, in arrival order
    std::string body;
};

// Every service request in arrival order, so tests can check what the client really sent.
class RequestLog
{
public:
    void append(LoggedRequest entry);
    Json toJson() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LoggedRequest> m_entries;
};

} // namespace studyservice
