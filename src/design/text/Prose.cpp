#include "design/text/Prose.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"

#include <QFontDatabase>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Prose {

namespace {

// A link reads as one wherever prose is shown: the link colour over any other, underlined.
void styleLink(QTextCharFormat &format, const QString &url)
{
    format.setAnchor(true);
    format.setAnchorHref(url);
    format.setForeground(Organic::accent700);
    format.setFontUnderline(true);
}

bool isAsciiPunctuation(QChar c)
{
    static const QString punctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    return punctuation.contains(c);
}

// The characters that can start markup: everything else is read as plain text.
bool mayMark(QChar c)
{
    switch (c.unicode()) {
    case u'[':
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
        return true;
    default:
        return false;
    }
}

bool isBlank(const QString &text, qsizetype at)
{
    return at < 0 || at >= text.size() || text[at].isSpace();
}

bool isWordCharacter(const QString &text, qsizetype at)
{
    return at >= 0 && at < text.size() && text[at].isLetterOrNumber();
}

// The styles a marker run stands for: one character emphasis, two strong, three both.
constexpr int emphasisUnit = 1;
constexpr int strongUnit = 2;

int unitsOf(qsizetype length)
{
    return length == 1 ? emphasisUnit : length == 2 ? strongUnit : emphasisUnit | strongUnit;
}

int charactersOf(int units)
{
    return ((units & emphasisUnit) ? 1 : 0) + ((units & strongUnit) ? 2 : 0);
}

// A run of "*" or "_" that may open or close a style, and what it was found to do.
// Positions within a paragraph. Kept small, as a paragraph of stray marks holds thousands of
// markers and pieces; parseInline() takes no paragraph too long for them.
using Position = qint32;

struct Marker
{
    QChar character;
    quint8 length = 0; // 1 to 3
    bool canOpen = false;
    bool canClose = false;
    quint8 opens = 0;  // units it opened, each closed by a later marker
    quint8 closes = 0; // units it closed
    Position at = 0;   // where the run starts in the paragraph
};

// The paragraph read once: text, code, link bounds and markers, in order. A piece names its
// characters by where they stand in the paragraph rather than holding a copy: a paragraph of many
// small pieces costs no allocation per piece.
struct Piece
{
    enum class Kind : quint8 { Text, Code, LinkStart, LinkEnd, Marker };
    Kind kind = Kind::Text;
    Position from = 0;   // Text and Code: the characters; LinkStart: the target; Marker: its index
    Position length = 0; // of those characters
};

// A character after an odd run of backslashes is escaped. Asked only of the brackets a search
// stops at, and the runs before distinct brackets are distinct, so all the asking reads each
// backslash once.
bool isEscaped(const QString &text, qsizetype at)
{
    qsizetype backslashes = 0;
    while (at - backslashes > 0 && text[at - backslashes - 1] == QLatin1Char('\\'))
        ++backslashes;
    return backslashes % 2 == 1;
}

// The next position at or after a point where a kind of character stands, for points that never
// move back: each search starts past where the last one stopped, so however many times it is
// asked, every character is looked at once and a paragraph full of "[" stays linear.
class NextMatch
{
public:
    using Matches = bool (*)(const QString &, qsizetype);

    NextMatch(const QString &text, Matches matches)
        : m_text(text)
        , m_matches(matches)
    {}

    // The first matching position at or after `from` (no less than the last call's), or -1.
    qsizetype from(qsizetype from)
    {
        if (m_found < from) {
            m_found = std::max<qsizetype>(from, 0);
            while (m_found < m_text.size() && !m_matches(m_text, m_found))
                ++m_found;
        }
        return m_found < m_text.size() ? m_found : -1;
    }

private:
    const QString &m_text;
    Matches m_matches;
    qsizetype m_found = -1;
};

// Where "[label](target)" starting at `open` ends: the label's closing bracket (the first one not
// escaped: "\]" belongs to the label) and the position after the target's parenthesis; none when
// it is not a link. A target is one word. Asked in reading order.
class Links
{
public:
    explicit Links(const QString &text)
        : m_text(text)
        , m_closeBracket(text,
                         [](const QString &t, qsizetype i) { return t[i] == QLatin1Char(']') && !isEscaped(t, i); })
        , m_openBracket(text,
                        [](const QString &t, qsizetype i) { return t[i] == QLatin1Char('[') && !isEscaped(t, i); })
        , m_closeParen(text, [](const QString &t, qsizetype i) { return t[i] == QLatin1Char(')'); })
        , m_blank(text, [](const QString &t, qsizetype i) { return t[i].isSpace(); })
    {}

    std::optional<std::pair<qsizetype, qsizetype>> at(qsizetype open)
    {
        const qsizetype close = m_closeBracket.from(open + 1);
        if (close <= open + 1 || close + 1 >= m_text.size() || m_text[close + 1] != QLatin1Char('('))
            return std::nullopt;
        const qsizetype nested = m_openBracket.from(open + 1);
        if (nested >= 0 && nested < close)
            return std::nullopt;
        const qsizetype end = m_closeParen.from(close + 2);
        if (end < 0 || end == close + 2)
            return std::nullopt;
        const qsizetype blank = m_blank.from(close + 2);
        if (blank >= 0 && blank < end)
            return std::nullopt;
        return std::pair{close, end + 1};
    }

private:
    const QString &m_text;
    NextMatch m_closeBracket;
    NextMatch m_openBracket;
    NextMatch m_closeParen;
    NextMatch m_blank;
};

// Finds the run of backticks that closes a code span: the next one of exactly its length. The
// paragraph is read for backticks once, only as far as the spans asked about need, and runs of
// another length passed on the way are kept by length for the spans that need them: however many
// spans never close, each character is looked at once. Asked in reading order.
class BacktickRuns
{
public:
    explicit BacktickRuns(QStringView text)
        : m_text(text)
    {}

    // The start of the first run of exactly `length` backticks from `from` on, or -1. `from` is
    // where the opening run ends, so no run found there is the tail of a longer one.
    qsizetype closing(qsizetype length, qsizetype from)
    {
        if (const auto kept = m_kept.find(length); kept != m_kept.end()) {
            Kept &runs = kept->second;
            while (runs.next < runs.starts.size() && runs.starts[runs.next] < from)
                ++runs.next;
            // Every run before the reading point is kept: none of this length lies in between.
            if (runs.next < runs.starts.size())
                return runs.starts[runs.next];
        }
        // Runs between what was read and `from` are passed over: every later span starts past it.
        // Qt's search for one character reads several at a time, and in a paragraph of code spans
        // most characters lie between backticks.
        for (qsizetype i = m_text.indexOf(u'`', std::max(m_read, from)); i >= 0; i = m_text.indexOf(u'`', i)) {
            const qsizetype start = i;
            while (i < m_text.size() && m_text[i] == u'`')
                ++i;
            m_read = i;
            // Kept even when it is the one asked for: a span may still turn it down.
            m_kept[i - start].starts.push_back(start);
            if (i - start == length)
                return start;
        }
        m_read = m_text.size();
        return -1;
    }

private:
    struct Kept
    {
        std::vector<qsizetype> starts;
        std::size_t next = 0;
    };
    QStringView m_text;
    qsizetype m_read = 0; // every run before this is kept
    std::map<qsizetype, Kept> m_kept;
};

// The paragraph in one pass: escapes, code spans and links are settled as they come; marker runs
// are kept for matching. `bounds` counts where a link or a code span begins or ends.
std::vector<Piece> readPieces(const QString &text, std::vector<Marker> &markers, std::size_t &bounds)
{
    std::vector<Piece> pieces;
    // The plain characters not yet made a piece stand together from here to the reading position.
    qsizetype textFrom = 0;
    qsizetype i = 0;
    const auto flush = [&] {
        if (i > textFrom)
            pieces.push_back({Piece::Kind::Text, Position(textFrom), Position(i - textFrom)});
    };
    std::optional<Links> links; // made at the first "[": most paragraphs have none
    std::optional<BacktickRuns> backticks;
    const qsizetype n = text.size();
    qsizetype labelEnd = -1; // the closing bracket of the link being read
    qsizetype linkResume = -1;
    const QChar *const data = text.constData();
    while (i < n) {
        // Most characters mark nothing: passed over in one go, up to the next that may.
        while (i < n && i != labelEnd && !mayMark(data[i]))
            ++i;
        if (i == n)
            break;
        if (i == labelEnd) {
            flush();
            pieces.push_back({Piece::Kind::LinkEnd, 0, 0});
            ++bounds;
            i = textFrom = linkResume;
            labelEnd = -1;
            continue;
        }
        const QChar c = text[i];
        if (c == QLatin1Char('[') && labelEnd < 0) {
            if (!links)
                links.emplace(text);
            if (const auto link = links->at(i)) {
                labelEnd = link->first;
                linkResume = link->second;
                flush();
                pieces.push_back({Piece::Kind::LinkStart, Position(labelEnd + 2), Position(linkResume - labelEnd - 3)});
                ++bounds;
                i = textFrom = i + 1;
                continue;
            }
        }
        if (c == QLatin1Char('\\')) {
            // Nothing is read past a label's closing bracket, so a link always ends where it was found to.
            if (i + 1 < n && i + 1 != labelEnd && isAsciiPunctuation(text[i + 1])) {
                flush();
                pieces.push_back({Piece::Kind::Text, Position(i + 1), 1});
                i = textFrom = i + 2;
            } else {
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('`')) {
            qsizetype ticks = 0;
            while (i + ticks < n && text[i + ticks] == QLatin1Char('`'))
                ++ticks;
            if (!backticks)
                backticks.emplace(text);
            const qsizetype close = backticks->closing(ticks, i + ticks);
            if (close < 0 || (labelEnd >= 0 && close > labelEnd)) {
                // A span never closed, or closed only past the label it began in: its backticks are
                // plain characters.
                i += ticks;
                continue;
            }
            qsizetype from = i + ticks;
            qsizetype length = close - from;
            const QStringView content = QStringView(text).mid(from, length);
            // One blank on each side pads a span that begins or ends with a backtick.
            if (length >= 2 && content.front() == QLatin1Char(' ') && content.back() == QLatin1Char(' ') &&
                !std::all_of(content.begin(), content.end(), [](QChar c) { return c.isSpace(); })) {
                ++from;
                length -= 2;
            }
            flush();
            pieces.push_back({Piece::Kind::Code, Position(from), Position(length)});
            bounds += 2;
            i = textFrom = close + ticks;
            continue;
        }
        if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
            qsizetype length = 0;
            while (i + length < n && text[i + length] == c)
                ++length;
            bool canOpen = !isBlank(text, i + length);
            bool canClose = !isBlank(text, i - 1);
            // snake_case and the like: an underscore inside a word marks nothing.
            if (c == QLatin1Char('_') && isWordCharacter(text, i - 1) && isWordCharacter(text, i + length))
                canOpen = canClose = false;
            if (length <= 3 && (canOpen || canClose)) {
                flush();
                pieces.push_back({Piece::Kind::Marker, Position(markers.size()), 0});
                markers.push_back({c, quint8(length), canOpen, canClose, 0, 0, Position(i)});
                i = textFrom = i + length;
            } else {
                i += length;
            }
            continue;
        }
        ++i;
    }
    flush();
    return pieces;
}

// Pairs closing markers with opening ones, in one pass: a closer takes the nearest opener of its
// character that still holds the style it closes, and openers between the two are left as text
// (styles nest, they do not cross). A search that finds nothing marks how deep it looked, so no
// later closer of that kind looks there again: many stray markers cost no more than one each.
void matchMarkers(std::vector<Marker> &markers)
{
    struct Open
    {
        Position marker;
        int units; // still open
    };
    std::vector<Open> open;
    // Per character ("*", "_") and unit (emphasis, strong): below this depth no opener holds that
    // unit.
    std::size_t floor[2][2] = {};
    const auto floorOf = [&](QChar c, int unit) -> std::size_t & {
        return floor[c == QLatin1Char('_') ? 1 : 0][unit == strongUnit ? 1 : 0];
    };
    const auto nearest = [&](QChar c, int unit) -> std::optional<std::size_t> {
        std::size_t &bottom = floorOf(c, unit);
        for (std::size_t depth = open.size(); depth > bottom; --depth) {
            const Open &candidate = open[depth - 1];
            if ((candidate.units & unit) && markers[std::size_t(candidate.marker)].character == c)
                return depth - 1;
        }
        bottom = open.size();
        return std::nullopt;
    };
    const auto close = [&](std::size_t closer, std::size_t at, int unit) {
        open.resize(at + 1); // what lies between is text
        markers[std::size_t(open[at].marker)].opens |= unit;
        markers[closer].closes |= unit;
        open[at].units &= ~unit;
        if (open[at].units == 0)
            open.pop_back();
        // Openers pushed from here on lie above what was searched: no floor may stand over them.
        for (auto &byUnit : floor) {
            for (std::size_t &bottom : byUnit)
                bottom = std::min(bottom, open.size());
        }
    };
    for (std::size_t index = 0; index < markers.size(); ++index) {
        Marker &marker = markers[index];
        if (marker.canClose) {
            const int units = unitsOf(marker.length);
            // Three characters close both styles, the inner one first.
            std::optional<std::size_t> strong =
                (units & strongUnit) ? nearest(marker.character, strongUnit) : std::nullopt;
            std::optional<std::size_t> emphasis =
                (units & emphasisUnit) ? nearest(marker.character, emphasisUnit) : std::nullopt;
            if (strong && emphasis && *strong == *emphasis) {
                close(index, *strong, strongUnit | emphasisUnit);
            } else if (strong && (!emphasis || *strong > *emphasis)) {
                close(index, *strong, strongUnit);
                if (emphasis)
                    close(index, *emphasis, emphasisUnit);
            } else if (emphasis) {
                close(index, *emphasis, emphasisUnit);
                if (strong)
                    close(index, *strong, strongUnit);
            }
            if (marker.closes != 0)
                continue;
        }
        if (marker.canOpen)
            open.push_back({Position(index), unitsOf(marker.length)});
    }
}

// Builds the runs: consecutive text of one style becomes one run.
class Builder
{
public:
    // Room for all the runs made at once spares a paragraph of many code spans or links moving
    // its runs again and again as the list grows.
    explicit Builder(std::size_t runsAtMost) { m_runs.reserve(runsAtMost); }

    // Characters of the paragraph, as a view into it. While each follows on from the last, the
    // run only widens the stretch it covers; its text is copied once, when the run is made.
    void add(QStringView text)
    {
        if (text.isEmpty())
            return;
        if (m_spill.isEmpty() && (!m_begin || m_end == text.data())) {
            if (!m_begin)
                m_begin = text.data();
            m_end = text.data() + text.size();
            return;
        }
        if (m_spill.isEmpty()) {
            m_spill = QString(m_begin, m_end - m_begin);
            m_begin = m_end = nullptr;
        }
        m_spill += text;
    }

    void setStyle(bool strong, bool emphasis)
    {
        if (strong == m_strong && emphasis == m_emphasis)
            return;
        flush();
        m_strong = strong;
        m_emphasis = emphasis;
    }

    void setLink(QStringView url)
    {
        flush();
        m_link = url.toString();
    }

    void code(QStringView text)
    {
        flush();
        m_runs.push_back({text.toString(), m_strong, m_emphasis, true, m_link});
    }

    std::vector<InlineRun> take()
    {
        flush();
        return std::move(m_runs);
    }

private:
    void flush()
    {
        if (!m_begin && m_spill.isEmpty())
            return;
        QString pending = m_spill.isEmpty() ? QString(m_begin, m_end - m_begin) : std::exchange(m_spill, QString());
        m_begin = m_end = nullptr;
        if (!m_runs.empty()) {
            InlineRun &last = m_runs.back();
            if (last.strong == m_strong && last.emphasis == m_emphasis && !last.code && last.link == m_link) {
                last.text += pending;
                return;
            }
        }
        m_runs.push_back({std::move(pending), m_strong, m_emphasis, false, m_link});
    }

    std::vector<InlineRun> m_runs;
    // The text not yet made a run: a stretch of the paragraph, or a copy once it is not one.
    const QChar *m_begin = nullptr;
    const QChar *m_end = nullptr;
    QString m_spill;
    bool m_strong = false;
    bool m_emphasis = false;
    QString m_link;
};

} // namespace

std::vector<InlineRun> parseInline(const QString &text)
{
    // Beyond what a position holds the text is shown as it is (no lesson comes near).
    if (text.size() > std::numeric_limits<Position>::max())
        return {{text, false, false, false, {}}};
    std::vector<Marker> markers;
    std::size_t bounds = 0;
    const std::vector<Piece> pieces = readPieces(text, markers, bounds);
    matchMarkers(markers);

    // A run ends only where a link or a code span begins or ends, or where a marker starts or
    // stops a style: there is at most one run more than such places.
    std::size_t runs = 1 + bounds;
    for (const Marker &marker : markers)
        runs += (marker.opens | marker.closes) != 0 ? 1 : 0;
    Builder out(runs);
    int strong = 0;
    int emphasis = 0;
    const auto apply = [&](int units, int step) {
        strong += (units & strongUnit) ? step : 0;
        emphasis += (units & emphasisUnit) ? step : 0;
        out.setStyle(strong > 0, emphasis > 0);
    };
    const QStringView all(text);
    for (const Piece &piece : pieces) {
        switch (piece.kind) {
        case Piece::Kind::Text:
            out.add(all.mid(piece.from, piece.length));
            break;
        case Piece::Kind::Code:
            out.code(all.mid(piece.from, piece.length));
            break;
        case Piece::Kind::LinkStart:
            out.setLink(all.mid(piece.from, piece.length));
            break;
        case Piece::Kind::LinkEnd:
            out.setLink({});
            break;
        case Piece::Kind::Marker: {
            const Marker &marker = markers[std::size_t(piece.from)];
            // What a run did not use stays as text: before the styles it opens, after those it closes.
            const QStringView unused = all.mid(marker.at, marker.length - charactersOf(marker.opens | marker.closes));
            if (marker.closes != 0) {
                apply(marker.closes, -1);
                out.add(unused);
            } else {
                out.add(unused);
                apply(marker.opens, 1);
            }
            break;
        }
        }
    }
    return out.take();
}

std::vector<InlineRun> inlineRuns(const QString &text)
{
    return parseInline(text);
}

void insertInline(QTextCursor &cursor, const std::vector<InlineRun> &runs, const QTextCharFormat &base)
{
    for (const InlineRun &run : runs) {
        QTextCharFormat format = base;
        if (run.strong)
            format.setFontWeight(QFont::Bold);
        if (run.emphasis)
            format.setFontItalic(true);
        if (run.code) {
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setPointSizeF(base.font().pointSizeF() * 0.92);
            format.setFontFamilies(fixed.families());
            format.setFontFixedPitch(true);
            format.setFontPointSize(fixed.pointSizeF());
            format.setBackground(Organic::neutral200);
        }
        if (!run.link.isEmpty())
            styleLink(format, run.link);
        // insertText turns each line feed into a new block with the cursor's block format.
        cursor.insertText(run.text, format);
    }
}

namespace {

// One paragraph or bullet block: its inline markup in one paragraph style.
void insertProse(QTextCursor &cursor, const QString &text, qreal size, const QColor &color, qreal spacingBefore)
{
    QTextBlockFormat block;
    block.setLineHeight(proseLineHeight, QTextBlockFormat::ProportionalHeight);
    block.setBottomMargin(proseSpacingAfter);
    block.setTopMargin(spacingBefore);
    cursor.setBlockFormat(block);

    QTextCharFormat base;
    base.setFont(OrganicFont::fixedBody(size, QFont::Normal));
    base.setForeground(color);
    for (const InlineRun &run : inlineRuns(text)) {
        QTextCharFormat format = base;
        if (run.code) {
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setPointSizeF(OrganicFont::qtPointSize(size - 2));
            fixed.setWeight(QFont::Normal);
            format.setFont(fixed);
            format.setBackground(Organic::neutral200);
        } else if (run.strong) {
            QFont bold = OrganicFont::fixedBody(size, QFont::Bold);
            bold.setItalic(run.emphasis);
            format.setFont(bold);
            format.setForeground(Organic::text);
        } else if (run.emphasis) {
            QFont italic = OrganicFont::fixedBody(size, QFont::Normal);
            italic.setItalic(true);
            format.setFont(italic);
        }
        if (!run.link.isEmpty())
            styleLink(format, run.link);
        // A line feed starts a new paragraph in the same style, as the bullet lines do.
        cursor.insertText(run.text, format);
    }
}

bool isHeading(const QString &block)
{
    return block.startsWith(QStringLiteral("### ")) || block.startsWith(QStringLiteral("## "));
}

bool isBullets(const QString &block)
{
    return block.startsWith(QStringLiteral("- ")) || block.startsWith(QStringLiteral("• "));
}

// Blanks and tabs only: a heading keeps its line breaks.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace

std::unique_ptr<QTextDocument> render(const QString &text, qreal size, const QColor &color)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    QTextCursor cursor(document.get());

    std::vector<QString> blocks;
    for (const QString &piece : text.split(QStringLiteral("\n\n"))) {
        const QString block = piece.trimmed();
        if (!block.isEmpty())
            blocks.push_back(block);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const QString &block = blocks[i];
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        if (isHeading(block)) {
            QString heading = block;
            qsizetype hashes = 0;
            while (hashes < heading.size() && heading[hashes] == QLatin1Char('#'))
                ++hashes;
            heading = trimBlanks(heading.mid(hashes));
            QTextBlockFormat format;
            format.setLineHeight(headingLineHeight, QTextBlockFormat::ProportionalHeight);
            format.setBottomMargin(headingSpacingAfter);
            format.setTopMargin(i == 0 ? 0 : headingSpacingBefore);
            cursor.setBlockFormat(format);
            QTextCharFormat face;
            face.setFont(OrganicFont::fixedHeading(size + 3));
            face.setForeground(Organic::text);
            cursor.insertText(heading, face);
        } else if (isBullets(block)) {
            QStringList lines = block.split(QLatin1Char('\n'));
            for (QString &line : lines) {
                line = trimBlanks(line);
                if (line.startsWith(QStringLiteral("- ")))
                    line = QStringLiteral("•  ") + line.mid(2);
            }
            insertProse(cursor, lines.join(QLatin1Char('\n')), size, color, i == 0 ? 0 : proseSpacingBefore);
        } else {
            insertProse(cursor, block, size, color, i == 0 ? 0 : proseSpacingBefore);
        }
    }
    if (document->isEmpty())
        insertProse(cursor, text, size, color, 0);
    return document;
}

} // namespace Prose
