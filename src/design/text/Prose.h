#pragma once

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

// The lessons' light markup turned into styled text in the application's fonts. Shared by every
// screen that shows generated prose (lesson reader, review answers, generation workspace), so it
// sits below the areas. The inline part serves every caller; render() adds the lessons' blocks.
namespace Prose {

// A stretch of text with one style.
struct InlineRun
{
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    QString link; // empty: not a link

    friend bool operator==(const InlineRun &, const InlineRun &) = default;
};

// Inline markup only: **strong** and __strong__, *emphasis* and _emphasis_, `code` (any number of
// backticks, closed by as many), [links](https://…) and backslash escapes of punctuation. A link's
// label ends at its first bracket that is not escaped, and nothing inside it (a code span, an
// escape) reads past that bracket. Blanks and line breaks stay
// as written; an underscore inside a word and a lone "*" between blanks are plain characters.
// A closing marker pairs with the nearest opening one of its character and style (three
// characters are both styles), as Markdown does; styles nest and never cross. A marker that
// matches nothing (one never closed, a stray "*" in "5*3", a backtick without its pair) is a
// plain character too, and the markup around it is read as usual: one stray mark in generated
// text must not leave the whole paragraph unstyled. One pass, linear in the text however many
// stray marks it holds.
std::vector<InlineRun> parseInline(const QString &text);

// The same runs (the name the review's reading knows them by).
std::vector<InlineRun> inlineRuns(const QString &text);

// Inserts `runs` at `cursor` in `base`: strong is bold, emphasis italic, code a fixed-pitch face
// on a light tint. A line feed starts a new block with the cursor's block format.
void insertInline(QTextCursor &cursor, const std::vector<InlineRun> &runs, const QTextCharFormat &base);

// A lesson text as a document: blocks are separated by exactly "\n\n" and trimmed, empty ones
// dropped; a block starting "## " or "### " is a heading (heading face at size + 3 in the text
// colour, its markup left literal), one starting "- " or "• " a bullet list, any other a
// paragraph with inline markup. Headings keep 8 above them and paragraphs 6, except the first
// block, which keeps none. A text without any block is rendered whole as one paragraph.
// Strong runs take the text colour, links the link colour (underlined), code a fixed face two
// points smaller on a light tint; ordinary text is in `color` at `size`.
std::unique_ptr<QTextDocument> render(const QString &text, qreal size, const QColor &color);

// The line-height factors and spacing of render()'s blocks (percent and points).
inline constexpr int headingLineHeight = 120;
inline constexpr int proseLineHeight = 142;
inline constexpr qreal headingSpacingAfter = 6;
inline constexpr qreal headingSpacingBefore = 8;
inline constexpr qreal proseSpacingAfter = 12;
inline constexpr qreal proseSpacingBefore = 6;

} // namespace Prose
