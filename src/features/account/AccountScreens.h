#pragma once

class ScreenRegistry;

// The account area's screens: the sign-in and the onboarding that fill the window before the
// student is ready, and the profile sheet of the main window.
void registerAccountScreens(ScreenRegistry &screens);
