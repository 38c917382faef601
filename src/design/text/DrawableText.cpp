/*
 * Lays the text out on one wide line and looks for glyph index 0, the font's missing glyph; only
 * then is it rebuilt without Symbol_Other characters.
 */
#include "design/text/DrawableText.h"

#include <QGlyphRun>
#include <QTextLayout>

QString drawableText(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine().setLineWidth(100000);
    layout.endLayout();
    bool missing = false;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes())
            missing = missing || glyph == 0;
    }
    if (!missing)
        return text;
    QString kept;
    // Walking code points keeps a pictograph beyond the basic plane whole, so both of its
    // surrogates go together.
    for (const uint c : text.toUcs4()) {
        if (QChar::category(c) != QChar::Symbol_Other)
            kept += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    }
    return kept.trimmed();
}
