#include "features/messages/MessagesScreens.h"

#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "features/messages/MessagesView.h"

void registerMessagesScreens(ScreenRegistry &screens)
{
    // The shell builds the destination anew for every thread request, so the request's thread is
    // all the screen needs of it.
    screens.addRoot(AppDestination::Messages, [](const ScreenContext &context) {
        const std::optional<ShellStore::ThreadRequest> &request = context.shell.threadRequest();
        return new MessagesView(context.session, context.shell,
                                request ? std::optional<QString>(request->threadId) : std::nullopt);
    });
    screens.addRoute(DetailRoute::Kind::Thread, [](const ScreenContext &context, const DetailRoute &route) {
        return new MessagesView(context.session, context.shell, std::get<DetailRoute::Thread>(route.value).id);
    });
}

void orvane_register_messages_screens(ScreenRegistry &screens)
{
    registerMessagesScreens(screens);
}
