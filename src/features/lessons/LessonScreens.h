#pragma once

class ScreenRegistry;

// The lessons area's screen: the lesson reader for lesson routes, which follows a new lesson
// route in place.
void registerLessonScreens(ScreenRegistry &screens);
