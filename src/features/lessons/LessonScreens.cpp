/*
 * Registers the lesson route with the screen registry: a new LessonView for the route's lesson id,
 * given its assistant panel placement, and a retarget that shows another lesson in an existing
 * LessonView instead of building a second one.
 */
#include "features/lessons/LessonScreens.h"

#include "app/ScreenRegistry.h"
#include "features/lessons/LessonAssistantPlacement.h"
#include "features/lessons/LessonView.h"

void registerLessonScreens(ScreenRegistry &screens)
{
    screens.addRoute(DetailRoute::Kind::Lesson, [](const ScreenContext &context, const DetailRoute &route) {
        auto *reader = new LessonView(std::get<DetailRoute::Lesson>(route.value).id, context.session, context.shell);
        reader->setPanelFactory(lessonAssistantPlacement(*reader));
        return reader;
    });
    screens.addRouteRetarget(DetailRoute::Kind::Lesson, [](QWidget *screen, const DetailRoute &route) {
        // A screen that is not a LessonView is reported with false and left untouched.
        auto *reader = qobject_cast<LessonView *>(screen);
        if (!reader)
            return false;
        reader->showLesson(std::get<DetailRoute::Lesson>(route.value).id);
        return true;
    });
}

// Plain C linkage keeps this name unmangled for lookup in the area's library.
void orvane_register_lessons_screens(ScreenRegistry &screens)
{
    registerLessonScreens(screens);
}
