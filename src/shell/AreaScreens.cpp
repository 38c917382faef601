#include "shell/AreaScreens.h"

#include "features/auth/AuthScreens.h"
#include "features/review/ReviewScreens.h"
#include "features/home/HomeScreens.h"
#include "features/courses/CoursesScreens.h"

void registerAreaScreens(ScreenRegistry &screens)
{
    registerAuthScreens(screens);
    registerReviewScreens(screens);
    registerHomeScreens(screens);
    registerCoursesScreens(screens);
}
