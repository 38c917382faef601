#pragma once

class ScreenRegistry;

// The review area's screens in the main window: the review destination's root screen.
void registerReviewScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_review_screens(ScreenRegistry &screens);
