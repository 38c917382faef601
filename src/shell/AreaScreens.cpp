#include "shell/AreaScreens.h"

#include "features/auth/AuthScreens.h"
#include "features/courses/CoursesScreens.h"
#include "features/home/HomeScreens.h"
#include "features/lessons/LessonScreens.h"
#include "features/review/ReviewScreens.h"

void registerAreaScreens(ScreenRegistry &screens)
{
    registerAuthScreens(screens);
    registerReviewScreens(screens);
    registerHomeScreens(screens);
    registerCoursesScreens(screens);
    registerLessonScreens(screens);
}
