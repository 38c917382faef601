#include "shell/AreaScreens.h"

#include "features/auth/AuthScreens.h"
#include "features/review/ReviewScreens.h"

void registerAreaScreens(ScreenRegistry &screens)
{
    registerAuthScreens(screens);
    registerReviewScreens(screens);
}
