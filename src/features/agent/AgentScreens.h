#pragma once

class ScreenRegistry;

// The generation workspace's screen: the workspace page for course-agent routes.
void registerAgentScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_agent_screens(ScreenRegistry &screens);
