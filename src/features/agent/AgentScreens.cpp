#include "features/agent/AgentScreens.h"

#include "app/ScreenRegistry.h"
#include "features/agent/CourseAgentWorkspaceView.h"

void registerAgentScreens(ScreenRegistry &screens)
{
    screens.addRoute(DetailRoute::Kind::CourseAgent, [](const ScreenContext &context, const DetailRoute &route) {
        return new CourseAgentWorkspaceView(std::get<DetailRoute::CourseAgent>(route.value).logicalId, context.session,
                                            context.shell);
    });
}
