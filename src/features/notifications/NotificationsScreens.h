#pragma once

class ScreenRegistry;

// The notification list, a sheet of the main window.
void registerNotificationsScreens(ScreenRegistry &screens);
