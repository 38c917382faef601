#pragma once

#include "model/JsonCoding.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <string>
#include <vector>

// A store task started as the screens start theirs, with a flag that says it has ended.
struct Launched
{
    std::shared_ptr<bool> ended = std::make_shared<bool>(false);
    bool done() const { return *ended; }
};

namespace courses_test_detail {
inline QCoro::Task<void> watch(QCoro::Task<void> task, std::shared_ptr<bool> ended)
{
    co_await task;
    *ended = true;
}
} // namespace courses_test_detail

inline Launched launch(QCoro::Task<void> task)
{
    Launched launched;
    courses_test_detail::watch(std::move(task), launched.ended);
    return launched;
}

// A course of the list as the service writes it.
inline Json courseJson(const std::string &id, int progress = 40)
{
    return Json{{"id", id}, {"name", "课程 " + id}, {"code", "C-" + id}, {"progress", progress}};
}

inline Json listOf(int count)
{
    Json items = Json::array();
    for (int i = 0; i < count; ++i)
        items.push_back(courseJson("c" + std::to_string(i)));
    return Json{{"items", items}, {"total", count}};
}

// The paths of the logged requests, without the service's base path.
inline std::vector<std::string> loggedPaths(const Json &log)
{
    std::vector<std::string> paths;
    for (const Json &entry : log) {
        std::string path = entry.value("path", std::string());
        const std::string base = "/api/v1/";
        if (path.rfind(base, 0) == 0)
            path = path.substr(base.size());
        paths.push_back(path);
    }
    return paths;
}
