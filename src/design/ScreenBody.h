#pragma once

class QVBoxLayout;
class QWidget;

// A screen body rebuilt whole on each render. renewBody takes the old `body` out of `slot`, hides
// it and deletes it from the event loop (a click inside it may be what asked for the render), and
// makes `body` a new widget, not yet placed, whose column it returns: no margins, no spacing.
// Once filled, showBody places it in `slot` and shows it at once, not from the event loop, so what
// the store published is on show as soon as the render returns.
QVBoxLayout *renewBody(QVBoxLayout *slot, QWidget *&body);
void showBody(QVBoxLayout *slot, QWidget *body);
