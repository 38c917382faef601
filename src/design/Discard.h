#pragma once

class QLayout;
class QWidget;

// Takes `widget` off the screen at once: out of its layout, hidden and out of the widget tree, so
// nothing lays it out or finds it any more. It is deleted from the event loop, because the click
// that asked for its removal may still be running inside it. Null does nothing.
void discardWidget(QWidget *widget);

// Empties `layout` for a new set of items: its widgets go as discardWidget takes them, inner
// layouts are emptied the same way and deleted with the spacers and stretches.
void clearLayout(QLayout *layout);
