#pragma once

class ScreenRegistry;

// Every feature area's screens, each area through its own registration function. A new area
// adds its one call here; the split view itself does not change.
void registerAreaScreens(ScreenRegistry &screens);

// What an area must set up before the application object exists (what the notebook editor's
// web engine, loaded later, asks of the application). main() calls it first.
void prepareAreasBeforeApplication();
