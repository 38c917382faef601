#pragma once

#include "common/Await.h"
#include "network/RequestScope.h"

#include <QString>

#include <source_location>

// How a task ended: "end", "owner gone" (its store went while it waited) or "failed".
template<class T>
QString endOf(QCoro::Task<T> task, const std::source_location &where = std::source_location::current())
{
    try {
        await(std::move(task), where);
    } catch (const OwnerGone &) {
        return QStringLiteral("owner gone");
    } catch (...) {
        return QStringLiteral("failed");
    }
    return QStringLiteral("end");
}
