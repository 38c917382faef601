#pragma once

#include <QStringView>

// Calls `visit` with each Unicode scalar of `text` in order: a surrogate pair is one scalar, an
// unpaired surrogate counts as U+FFFD. Hashes that must agree with other platforms are computed
// over these, never over UTF-16 units or UTF-8 bytes.
template<class Visit> void forEachUnicodeScalar(QStringView text, Visit &&visit)
{
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < length && text[i + 1].isLowSurrogate()) {
            visit(char32_t(QChar::surrogateToUcs4(unit, text[i + 1])));
            ++i;
        } else if (unit.isSurrogate()) {
            visit(char32_t(QChar::ReplacementCharacter));
        } else {
            visit(char32_t(unit.unicode()));
        }
    }
}
