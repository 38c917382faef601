/*
 * Registers the home destination's root screen, a HomeView built from the context's session and
 * shell; the C-named entry only forwards to it.
 */
#include "features/home/HomeScreens.h"

#include "app/ScreenRegistry.h"
#include "features/home/HomeView.h"

void registerHomeScreens(ScreenRegistry &screens)
{
    screens.addRoot(AppDestination::Home,
                    [](const ScreenContext &context) { return new HomeView(context.session, context.shell); });
}

void orvane_register_home_screens(ScreenRegistry &screens)
{
    registerHomeScreens(screens);
}
