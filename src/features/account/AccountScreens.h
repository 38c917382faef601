#pragma once

class ScreenRegistry;

// The account area's screens: the sign-in and the onboarding that fill the window before the
// student is ready, and the profile sheet of the main window.
void registerAccountScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_account_screens(ScreenRegistry &screens);
