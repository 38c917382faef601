/*
 * Registers the courses area's two factories with the screen registry: the list for the root
 * destination and a course page per course route. A C-linkage wrapper exposes the same
 * registration.
 */
#include "features/courses/CoursesScreens.h"

#include "app/ScreenRegistry.h"
#include "features/courses/CourseDetailView.h"
#include "features/courses/CoursesView.h"

void registerCoursesScreens(ScreenRegistry &screens)
{
    screens.addRoot(AppDestination::Courses,
                    [](const ScreenContext &context) { return new CoursesView(context.session, context.shell); });
    screens.addRoute(DetailRoute::Kind::Course, [](const ScreenContext &context, const DetailRoute &route) {
        return new CourseDetailView(std::get<DetailRoute::Course>(route.value).id, context.shell);
    });
}

void orvane_register_courses_screens(ScreenRegistry &screens)
{
    registerCoursesScreens(screens);
}
