#pragma once

#include "StudyState.h"

#include <string>
#include <vector>

namespace studyservice {

// Small pieces that the library, community, message, Moodle and dashboard routes share.

// Now as the service writes its own timestamps (UTC, whole seconds), so that texts written during
// one run compare in time order.
std::string nowText();
long long nowMilliseconds();

// Request bodies: a whole number (a JSON integer), else 422.
long long requiredInteger(const Json &object, const char *key);
// A list of texts, else 422.
std::vector<std::string> requiredTextList(const Json &object, const char *key);

// At most `characters` code points, with "…" when something was cut.
std::string clippedText(const std::string &text, std::size_t characters);
// Substring test that ignores ASCII letter case (Chinese has none to ignore).
bool containsIgnoringCase(const std::string &haystack, const std::string &needle);
// The visible text of an HTML fragment: tags dropped, the usual entities decoded, blocks on their own lines.
std::string textOfHtml(const std::string &html);
// Code points that are not white space.
long long visibleCharacterCount(const std::string &text);

// Puts a notification at the top of the user's list; callers hold the mutex.
void addNotification(StudyState &state, const std::string &userId, const std::string &kind, const std::string &title,
                     const std::string &body, const std::string &actionUrl, const std::string &entityType,
                     const std::string &entityId);

} // namespace studyservice
