#pragma once

class ScreenRegistry;

// The Messages destination and the thread route, both on a fresh MessagesView.
void registerMessagesScreens(ScreenRegistry &screens);
