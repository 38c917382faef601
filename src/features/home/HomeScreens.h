#pragma once

class ScreenRegistry;

// The home area's screens: the home page for the home destination.
void registerHomeScreens(ScreenRegistry &screens);
