#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

// The answer of every list endpoint.
template<class T> struct ListEnvelope
{
    std::vector<T> items;
    std::optional<qint64> total;
};
