#include "shell/AreaScreens.h"

#include "features/account/AccountScreens.h"
#include "features/agent/AgentScreens.h"
#include "features/community/CommunityScreens.h"
#include "features/courses/CoursesScreens.h"
#include "features/home/HomeScreens.h"
#include "features/lessons/LessonScreens.h"
#include "features/library/LibraryScreens.h"
#include "features/library/NotebookWebModule.h"
#include "features/messages/MessagesScreens.h"
#include "features/notifications/NotificationsScreens.h"
#include "features/review/ReviewScreens.h"

void registerAreaScreens(ScreenRegistry &screens)
{
    registerAccountScreens(screens);
    registerReviewScreens(screens);
    registerHomeScreens(screens);
    registerCoursesScreens(screens);
    registerAgentScreens(screens);
    registerLessonScreens(screens);
    registerNotificationsScreens(screens);
    registerLibraryScreens(screens);
    registerMessagesScreens(screens);
    registerCommunityScreens(screens);
}

void prepareAreasBeforeApplication()
{
    NotebookWebModule::prepareBeforeApplication();
}
