#pragma once

class ScreenRegistry;

// The lessons area's screen: the lesson reader for lesson routes, which follows a new lesson
// route in place.
void registerLessonScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_lessons_screens(ScreenRegistry &screens);
