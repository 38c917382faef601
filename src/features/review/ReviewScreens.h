#pragma once

class ScreenRegistry;

// The review area's screens in the main window: the review destination's root screen.
void registerReviewScreens(ScreenRegistry &screens);
