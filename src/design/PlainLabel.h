#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

// Labels for texts that may come from the service or a user: always plain text, never guessed
// as rich text.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, bool wraps = false);
// A new colour for a label's text, as plainLabel() gives the first.
void setLabelColor(QLabel *label, const QColor &color);
// A tooltip for a text that may come from the service or a user. Qt shows every tooltip in a
// label that guesses rich text, so a course named `<img src=…>` would load that file on hover:
// the text goes in escaped, as the one paragraph of a rich text, and reads exactly as written.
// An empty text stays empty (no tooltip).
QString plainToolTip(const QString &text);
// A label that shows one symbol of the icon set at `size` in `color`.
QLabel *symbolLabel(const QString &symbol, qreal size, const QColor &color);
