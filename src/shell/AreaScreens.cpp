#include "shell/AreaScreens.h"

#include "features/auth/AuthScreens.h"
#include "features/home/HomeScreens.h"

void registerAreaScreens(ScreenRegistry &screens)
{
    registerAuthScreens(screens);
    registerHomeScreens(screens);
}
