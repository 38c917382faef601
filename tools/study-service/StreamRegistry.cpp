/*
 * Keeps a thread-safe record of streamed answers keyed by increasing ids. open adds an entry
 * marked open, and finish moves it once to finished or closed_by_client with an end time. toJson
 * lists entries in id order, with times in milliseconds since construction and ended_ms null while
 * open.
 */
#include "StreamRegistry.h"

namespace studyservice {

StreamRegistry::StreamRegistry()
    : m_start(std::chrono::steady_clock::now())
{}

long long StreamRegistry::sinceStart() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
}

int StreamRegistry::open(const std::string &path)
{
    std::lock_guard lock(m_mutex);
    // Ids keep counting across clear(), so a finish for an id issued before clearing finds
    // nothing.
    const int id = m_nextId++;
    m_entries[id] = Entry{path, "open", sinceStart(), -1};
    return id;
}

void StreamRegistry::finish(int id, bool closedByClient)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end() || it->second.state != "open")
        return;
    it->second.state = closedByClient ? "closed_by_client" : "finished";
    it->second.endedMs = sinceStart();
}

Json StreamRegistry::toJson() const
{
    std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (const auto &[id, entry] : m_entries) {
        list.push_back(Json{
            {"path", entry.path},
            {"state", entry.state},
            {"opened_ms", entry.openedMs},
            {"ended_ms", entry.endedMs < 0 ? Json(nullptr) : Json(entry.endedMs)},
        });
    }
    return list;
}

void StreamRegistry::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace studyservice
