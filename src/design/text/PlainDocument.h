#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>

class QTextDocument;

// Plain text (it may come from the service) as a document for a selectable text, never read as
// markup: one block per line, in `font` and `color`, each line `lineSpacing` points taller than
// the font's, the wrapped ones included.
std::unique_ptr<QTextDocument> plainDocument(const QString &text, const QFont &font, const QColor &color,
                                             qreal lineSpacing);
