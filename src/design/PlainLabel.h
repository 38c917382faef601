#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

// Labels for texts that may come from the service or a user: always plain text, never guessed
// as rich text.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, bool wraps = false);
// A label that shows one symbol of the icon set at `size` in `color`.
QLabel *symbolLabel(const QString &symbol, qreal size, const QColor &color);
