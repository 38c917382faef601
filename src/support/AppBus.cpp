#include "support/AppBus.h"

AppBus &AppBus::instance()
{
    static AppBus *bus = new AppBus; // never destroyed: signals may fire during shutdown
    return *bus;
}
