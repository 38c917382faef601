#pragma once

class ScreenRegistry;

// The home area's screens: the home page for the home destination.
void registerHomeScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_home_screens(ScreenRegistry &screens);
