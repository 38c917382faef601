#pragma once

class ScreenRegistry;

// The sign-in area's screens in the main window: the profile sheet.
void registerAccountScreens(ScreenRegistry &screens);
