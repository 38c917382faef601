#pragma once

#include "model/DashboardRecord.h"

#include <optional>

// The home screen's store. The last dashboard stays in memory between visits, shared by every
// home screen, until the signed-out signal clears it.
class HomeStore
{
public:
    static std::optional<Dashboard> &lastDashboard();
};
