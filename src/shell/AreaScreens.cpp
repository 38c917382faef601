#include "shell/AreaScreens.h"

#include "features/auth/AuthScreens.h"

void registerAreaScreens(ScreenRegistry &screens)
{
    registerAuthScreens(screens);
}
