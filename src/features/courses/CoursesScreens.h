#pragma once

class ScreenRegistry;

// The courses area's screens: the course list for the courses destination and the course page
// for course routes.
void registerCoursesScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_courses_screens(ScreenRegistry &screens);
