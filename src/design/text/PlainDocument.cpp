/*
 * Uses setPlainText so no markup is parsed, then selects the whole document and merges colour and
 * spacing into every character and block.
 */
#include "design/text/PlainDocument.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

std::unique_ptr<QTextDocument> plainDocument(const QString &text, const QFont &font, const QColor &color,
                                             qreal lineSpacing)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    document->setPlainText(text);
    QTextCursor cursor(document.get());
    cursor.select(QTextCursor::Document);
    QTextCharFormat ink;
    ink.setForeground(color);
    cursor.mergeCharFormat(ink);
    QTextBlockFormat spacing;
    spacing.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(spacing);
    return document;
}
