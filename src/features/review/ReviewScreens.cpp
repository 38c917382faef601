/*
 * Registers the review destination's root screen, a ReviewView built on the context's shell,
 * directly and by exported name.
 */
#include "features/review/ReviewScreens.h"

#include "app/ScreenRegistry.h"
#include "features/review/ReviewView.h"

void registerReviewScreens(ScreenRegistry &screens)
{
    screens.addRoot(AppDestination::Review, [](const ScreenContext &context) { return new ReviewView(context.shell); });
}

void orvane_register_review_screens(ScreenRegistry &screens)
{
    registerReviewScreens(screens);
}
