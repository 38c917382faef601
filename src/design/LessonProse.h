#pragma once

#include <QString>

#include <optional>
#include <vector>

class QTextCharFormat;
class QTextCursor;

// The lessons' light markup turned into styled text in the application's fonts. Shared by every
// screen that shows generated prose (lesson reader, review answers, generation workspace), so it
// sits below the areas. This is its inline part: the block structure is each caller's own.
namespace LessonProse {

// A stretch of text with one style.
struct InlineRun
{
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;

    friend bool operator==(const InlineRun &, const InlineRun &) = default;
};

// Inline markup only: **strong** and __strong__, *emphasis* and _emphasis_, `code` (any number of
// backticks, closed by as many), and backslash escapes of punctuation. Blanks and line breaks stay
// as written; an underscore inside a word and a lone "*" between blanks are plain characters.
// Markup left open (an unclosed marker or code span) makes the whole text unreadable: none, so
// the caller shows the text as written rather than a guess.
std::optional<std::vector<InlineRun>> parseInline(const QString &text);

// The runs of `text`, or the text as one plain run when it is unreadable.
std::vector<InlineRun> inlineRuns(const QString &text);

// Inserts `runs` at `cursor` in `base`: strong is bold, emphasis italic, code a fixed-pitch face
// on a light tint. A line feed starts a new block with the cursor's block format.
void insertInline(QTextCursor &cursor, const std::vector<InlineRun> &runs, const QTextCharFormat &base);

} // namespace LessonProse
