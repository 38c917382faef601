#pragma once

#include "model/JsonCoding.h"

#include <optional>
#include <vector>

// The answer of every list endpoint.
template<class T>
struct ListEnvelope
{
    std::vector<T> items;
    std::optional<qint64> total;

    static constexpr auto jsonFields()
    {
        return std::tuple{coding::field("items", &ListEnvelope::items), coding::field("total", &ListEnvelope::total)};
    }
};
