#pragma once

#include "Wire.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace studyservice {

// Every streamed answer and how it ended, so a test can see that a consumer who stopped reading
// really closed the connection.
class StreamRegistry
{
public:
    StreamRegistry();

    int open(const std::string &path);
    // Ends an open entry; an entry that already ended (or was cleared) stays as it is.
    void finish(int id, bool closedByClient);
    Json toJson() const;
    void clear();

private:
    struct Entry
    {
        std::string path;
        std::string state; // "open", "finished" or "closed_by_client"
        long long openedMs = 0;
        long long endedMs = -1;
    };

    long long sinceStart() const;

    const std::chrono::steady_clock::time_point m_start;
    mutable std::mutex m_mutex;
    int m_nextId = 1;
    std::map<int, Entry> m_entries;
};

} // namespace studyservice
