#include "features/home/HomeStore.h"

std::optional<Dashboard> &HomeStore::lastDashboard()
{
    static std::optional<Dashboard> dashboard;
    return dashboard;
}
