#include "features/agent/AgentScreens.h"

#include "app/ScreenRegistry.h"
#include "features/agent/CourseAgentWorkspaceView.h"

void registerAgentScreens(ScreenRegistry &screens)
{
    screens.addRoute(DetailRoute::Kind::CourseAgent, [](const ScreenContext &context, const DetailRoute &route) {
        return new CourseAgentWorkspaceView(std::get<DetailRoute::CourseAgent>(route.value).logicalId, context.session,
                                            context.shell);
    });
    // The page follows a route to another courseware in place: the rail, its list and its search
    // stay, and a route without a courseware keeps the pane on screen.
    screens.addRouteRetarget(DetailRoute::Kind::CourseAgent, [](QWidget *screen, const DetailRoute &route) {
        auto *page = qobject_cast<CourseAgentWorkspaceView *>(screen);
        if (!page)
            return false;
        page->setLogicalId(std::get<DetailRoute::CourseAgent>(route.value).logicalId);
        return true;
    });
}

void orvane_register_agent_screens(ScreenRegistry &screens)
{
    registerAgentScreens(screens);
}
