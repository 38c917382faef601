#pragma once

#include "model/JsonCoding.h"

#include <QString>

#include <string>
#include <vector>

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
