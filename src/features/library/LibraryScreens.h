#pragma once

class ScreenRegistry;

// The library area's screens: the deadlines for the deadlines destination, the notebook list for
// the notebooks destination, the shared resources for the resources destination and the
// notebook editor for notebook routes.
void registerLibraryScreens(ScreenRegistry &screens);
