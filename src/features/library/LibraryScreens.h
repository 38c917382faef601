#pragma once

class ScreenRegistry;

// The library area's screens: the deadlines for the deadlines destination, the notebook list for
// the notebooks destination, the shared resources for the resources destination and the
// notebook editor for notebook routes.
void registerLibraryScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_library_screens(ScreenRegistry &screens);
