#include "model/CommunityRecords.h"

#include <QTextBoundaryFinder>

std::vector<QString> Post::tags() const
{
    // Words are cut at whole user-perceived characters, so "\r\n" (one character) does not
    // separate and a space carrying a combining mark is no space.
    std::vector<QString> tags;
    const auto keepWord = [&](qsizetype start, qsizetype end, qsizetype firstCharEnd) {
        if (end > firstCharEnd && body.at(start) == u'#' && firstCharEnd == start + 1)
            tags.push_back(body.mid(firstCharEnd, end - firstCharEnd));
    };

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, body);
    qsizetype wordStart = -1;
    qsizetype wordFirstCharEnd = -1;
    qsizetype position = 0;
    while (position < body.size()) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        const bool separator = next - position == 1 && (body.at(position) == u' ' || body.at(position) == u'\n');
        if (separator) {
            if (wordStart >= 0)
                keepWord(wordStart, position, wordFirstCharEnd);
            wordStart = -1;
        } else if (wordStart < 0) {
            wordStart = position;
            wordFirstCharEnd = next;
        }
        position = next;
    }
    if (wordStart >= 0)
        keepWord(wordStart, body.size(), wordFirstCharEnd);
    return tags;
}
