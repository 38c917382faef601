#pragma once

class ScreenRegistry;

// The notification list, a sheet of the main window.
void registerNotificationsScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_notifications_screens(ScreenRegistry &screens);
