#include "features/home/HomeStore.h"

#include "app/KeptState.h"

std::optional<Dashboard> &HomeStore::lastDashboard()
{
    static KeptState<Dashboard> dashboard;
    return dashboard.value();
}
