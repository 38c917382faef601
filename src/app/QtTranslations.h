#pragma once

// Qt's own widgets speak the app's language: the file dialog of "导出 PDF" and "下载到…", the
// standard buttons of a message box, the context menu of a text field. Without this they stay
// in English, the only English on screen.
namespace QtTranslations {

// Loads Qt's Simplified Chinese texts from the system's Qt translations; false when the system
// has none (the widgets then keep their English texts).
bool install();

} // namespace QtTranslations
