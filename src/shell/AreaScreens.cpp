#include "shell/AreaScreens.h"

#include "features/auth/AuthScreens.h"
#include "features/courses/CoursesScreens.h"

void registerAreaScreens(ScreenRegistry &screens)
{
    registerAuthScreens(screens);
    registerCoursesScreens(screens);
}
