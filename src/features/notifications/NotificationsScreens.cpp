/*
 * Registers the notifications sheet under AppSheet::Notifications, building a fresh
 * NotificationsSheet on the context's shell store each time. The C-linkage function only forwards
 * to it.
 */
#include "features/notifications/NotificationsScreens.h"

#include "app/ScreenRegistry.h"
#include "features/notifications/NotificationsSheet.h"

void registerNotificationsScreens(ScreenRegistry &screens)
{
    screens.addSheet(AppSheet::Notifications, QStringLiteral("通知"),
                     [](const ScreenContext &context) { return new NotificationsSheet(context.shell); });
}

void orvane_register_notifications_screens(ScreenRegistry &screens)
{
    registerNotificationsScreens(screens);
}
