#pragma once

#include <QFont>
#include <QString>

// `text` as `font` (with the fonts Qt falls back to) can draw it: when a pictograph in it (a
// flame, a face, a party popper) has no glyph in any installed font it would show as an empty
// box, so the pictographs are left out then and the rest is kept, trimmed.
QString drawableText(const QString &text, const QFont &font);
