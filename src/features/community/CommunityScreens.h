#pragma once

class ScreenRegistry;

// The community's screens: the feed for the community and bookmarks destinations and the page of
// one post.
void registerCommunityScreens(ScreenRegistry &screens);
