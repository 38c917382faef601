#pragma once

class ScreenRegistry;

// The community's screens: the feed for the community and bookmarks destinations and the page of
// one post.
void registerCommunityScreens(ScreenRegistry &screens);

// The same, by the name under which the shell finds it when it loads this area's library.
extern "C" void orvane_register_community_screens(ScreenRegistry &screens);
