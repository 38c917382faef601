#pragma once

class QAbstractScrollArea;

// Qt's text views zoom their text under Ctrl and the wheel while they are read-only, and take the
// widget's font as their document's type on every font change. The read-only texts of this design
// keep the type their owner gave them.
namespace ReadOnlyText {

// For a text as tall as its content inside a page that scrolls: the wheel, with Ctrl or without,
// goes on to the page, and a new font on the widget (its own, a parent's, the application's)
// leaves the document's type as it was. The owner sets the type on the document and measures the
// text with it, never with the widget's font.
void keepTypeInPage(QAbstractScrollArea *view);

// For an editor that scrolls itself and is read-only only for a while (its text being sent): Ctrl
// and the wheel scroll it as the wheel alone does, never zoom it.
void refuseZoom(QAbstractScrollArea *view);

} // namespace ReadOnlyText
