/*
 * Keeps a mutex-guarded list of logged requests that handlers append to and the control API reads
 * back as JSON or empties. Every method takes the same lock, so a reader never sees a half-added
 * entry.
 */
#include "RequestLog.h"

namespace studyservice {

void RequestLog::append(LoggedRequest entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

Json RequestLog::toJson() const
{
    std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (const LoggedRequest &entry : m_entries) {
        Json headers = Json::object();
        for (const auto &[name, value] : entry.headers) {
            // A repeated header reads as one list, the way HTTP folds them.
            if (headers.contains(name))
                headers[name] = headers[name].get<std::string>() + ", " + value;
            else
                headers[name] = value;
        }
        list.push_back(Json{
            {"method", entry.method},
            {"path", entry.path},
            {"query", entry.query},
            {"headers", std::move(headers)},
            {"body", entry.body},
        });
    }
    return list;
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace studyservice
