#pragma once

class ScreenRegistry;

// The library area's screens: the deadlines for the deadlines destination.
void registerLibraryScreens(ScreenRegistry &screens);
