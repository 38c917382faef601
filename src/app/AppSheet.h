#pragma once

#include <QString>

// The sheets of the main window. The shell store holds the one that is open, if any: a sheet is
// window-modal, so the student never works in two at once.
enum class AppSheet { MoodleSettings, ProfileEditor, Notifications };

namespace AppSheets {

// The title of a sheet that no area has built yet; a built one brings its own.
QString placeholderTitle(AppSheet sheet);

} // namespace AppSheets
