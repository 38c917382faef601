#pragma once

class QWidget;

// Leaves `widget` out of what a screen reader reads: its interface reports itself invisible. For
// marks that only decorate (a badge, a counter that a progress bar already says) and for the parts
// of a card that speaks for them as one element.
void hideFromAccessibility(QWidget *widget);
