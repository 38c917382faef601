#pragma once

class ScreenRegistry;

// The courses area's screens: the course list for the courses destination and the course page
// for course routes.
void registerCoursesScreens(ScreenRegistry &screens);
