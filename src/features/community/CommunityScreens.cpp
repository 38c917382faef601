/*
 * Registers the community's factories with the ScreenRegistry: a CommunityView in recommended or
 * bookmarks mode for the two destinations, and a PostDetailView for post routes. Each one is built
 * with the context's session and shell.
 */
#include "features/community/CommunityScreens.h"

#include "app/ScreenRegistry.h"
#include "features/community/CommunityView.h"
#include "features/community/PostDetailView.h"

void registerCommunityScreens(ScreenRegistry &screens)
{
    screens.addRoot(AppDestination::Community, [](const ScreenContext &context) {
        return new CommunityView(CommunityMode::Recommended, context.session, context.shell);
    });
    screens.addRoot(AppDestination::Bookmarks, [](const ScreenContext &context) {
        return new CommunityView(CommunityMode::Bookmarks, context.session, context.shell);
    });
    screens.addRoute(DetailRoute::Kind::Post, [](const ScreenContext &context, const DetailRoute &route) {
        // std::get assumes the route's value holds a Post; if it holds anything else it throws
        // std::bad_variant_access.
        return new PostDetailView(std::get<DetailRoute::Post>(route.value).id, context.session, context.shell);
    });
}

// The unmangled C name lets the shell look this function up by name in the loaded library.
void orvane_register_community_screens(ScreenRegistry &screens)
{
    registerCommunityScreens(screens);
}
