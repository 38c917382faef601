#pragma once

class ScreenRegistry;

// The generation workspace's screen: the workspace page for course-agent routes.
void registerAgentScreens(ScreenRegistry &screens);
