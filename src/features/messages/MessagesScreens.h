#pragma once

class ScreenRegistry;

// The Messages destination and the thread route, both on a fresh MessagesView.
void registerMessagesScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_messages_screens(ScreenRegistry &screens);
