/*
 * Strips tabs and Unicode space separators from both ends of a string, and keeps line breaks.
 */
#include "support/TextTrimming.h"

namespace {

bool isHorizontalBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimmedHorizontally(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalBlank(text.at(start)))
        ++start;
    // This loop stops at `start`, so a string of blanks only gives an empty result.
    while (end > start && isHorizontalBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}
