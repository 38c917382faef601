#include "support/AppBus.h"

AppBus &AppBus::instance()
{
    static AppBus *bus = new AppBus; // never destroyed: signals may fire during shutdown
    return *bus;
}

QCoro::Task<void> AppBus::drainBeforeSignOut()
{
    if (m_signOutDrain)
        co_await m_signOutDrain();
}
