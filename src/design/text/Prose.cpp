#include "design/text/Prose.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"

#include <QFontDatabase>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <utility>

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

bool isBlank(const QString &text, qsizetype at)
{
    return at < 0 || at >= text.size() || text[at].isSpace();
}

bool isWordCharacter(const QString &text, qsizetype at)
{
    return at >= 0 && at < text.size() && text[at].isLetterOrNumber();
}

class Builder
{
public:
    void add(QChar c) { m_pending += c; }
    void add(const QString &text) { m_pending += text; }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        if (!m_runs.empty()) {
            InlineRun &last = m_runs.back();
            if (last.strong == m_strong && last.emphasis == m_emphasis && !last.code && last.link == m_link) {
                last.text += m_pending;
                m_pending.clear();
                return;
            }
        }
        m_runs.push_back({m_pending, m_strong, m_emphasis, false, m_link});
        m_pending.clear();
    }

    void code(const QString &text)
    {
        flush();
        m_runs.push_back({text, m_strong, m_emphasis, true, m_link});
    }

    void setLink(const QString &url)
    {
        flush();
        m_link = url;
    }
    bool inLink() const { return !m_link.isEmpty(); }

    // The style changes from here on; what came before keeps the old one.
    void toggleStrong(QChar marker)
    {
        flush();
        m_strong = !m_strong;
        m_strongMarker = m_strong ? marker : QChar();
    }
    void toggleEmphasis(QChar marker)
    {
        flush();
        m_emphasis = !m_emphasis;
        m_emphasisMarker = m_emphasis ? marker : QChar();
    }

    bool strongOpenWith(QChar marker) const { return m_strong && m_strongMarker == marker; }
    bool emphasisOpenWith(QChar marker) const { return m_emphasis && m_emphasisMarker == marker; }
    bool strong() const { return m_strong; }
    bool emphasis() const { return m_emphasis; }

    std::vector<InlineRun> take()
    {
        flush();
        return std::move(m_runs);
    }

private:
    std::vector<InlineRun> m_runs;
    QString m_pending;
    bool m_strong = false;
    bool m_emphasis = false;
    QChar m_strongMarker;
    QChar m_emphasisMarker;
    QString m_link;
};

// Where "[label](target)" starting at `open` ends: the label's closing bracket and the
// position after the target's parenthesis; none when it is not a link. A target is one word.
std::optional<std::pair<qsizetype, qsizetype>> linkAt(const QString &text, qsizetype open)
{
    const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
    if (close <= open + 1 || close + 1 >= text.size() || text[close + 1] != QLatin1Char('('))
        return std::nullopt;
    if (text.mid(open + 1, close - open - 1).contains(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype end = text.indexOf(QLatin1Char(')'), close + 2);
    if (end < 0 || end == close + 2)
        return std::nullopt;
    for (qsizetype i = close + 2; i < end; ++i) {
        if (text[i].isSpace())
            return std::nullopt;
    }
    return std::pair{close, end + 1};
}

} // namespace

namespace {

// Where a style was opened: the marker run's position and how many of its first characters were
// read as plain text at the time.
struct Opener
{
    qsizetype at = -1;
    int plain = 0;
};

// One reading of `text` in which the marker run at each position of `plain` begins with that
// many plain characters. Either the runs, or the opener of a style still open at the end, which
// the next reading takes as plain text.
struct Reading
{
    std::vector<InlineRun> runs;
    std::optional<std::pair<qsizetype, int>> unclosed; // position, plain characters from then on
};

Reading read(const QString &text, const std::map<qsizetype, int> &plain)
{
    Builder out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    qsizetype labelEnd = -1; // the closing bracket of the link being read
    qsizetype linkResume = -1;
    Opener strongOpener;
    Opener emphasisOpener;
    while (i < n) {
        if (i == labelEnd) {
            out.setLink(QString());
            i = linkResume;
            labelEnd = -1;
            continue;
        }
        const QChar c = text[i];
        if (c == QLatin1Char('[') && !out.inLink()) {
            if (const auto link = linkAt(text, i)) {
                labelEnd = link->first;
                linkResume = link->second;
                out.setLink(text.mid(labelEnd + 2, linkResume - labelEnd - 3));
                ++i;
                continue;
            }
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n && isAsciiPunctuation(text[i + 1])) {
                out.add(text[i + 1]);
                i += 2;
            } else {
                out.add(c);
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('`')) {
            qsizetype ticks = 0;
            while (i + ticks < n && text[i + ticks] == QLatin1Char('`'))
                ++ticks;
            // The closing run has exactly as many backticks.
            qsizetype close = -1;
            for (qsizetype j = i + ticks; j < n;) {
                if (text[j] != QLatin1Char('`')) {
                    ++j;
                    continue;
                }
                qsizetype run = 0;
                while (j + run < n && text[j + run] == QLatin1Char('`'))
                    ++run;
                if (run == ticks) {
                    close = j;
                    break;
                }
                j += run;
            }
            if (close < 0) {
                // A span never closed: its backticks are plain characters.
                out.add(text.mid(i, ticks));
                i += ticks;
                continue;
            }
            QString content = text.mid(i + ticks, close - i - ticks);
            // One blank on each side pads a span that begins or ends with a backtick.
            if (content.size() >= 2 && content.front() == QLatin1Char(' ') && content.back() == QLatin1Char(' ') &&
                !content.trimmed().isEmpty())
                content = content.mid(1, content.size() - 2);
            out.code(content);
            i = close + ticks;
            continue;
        }
        if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
            const qsizetype runStart = i;
            qsizetype length = 0;
            while (i + length < n && text[i + length] == c)
                ++length;
            // A later reading found this run's first characters opening a style never closed.
            const auto given = plain.find(runStart);
            const int plainCount = given == plain.end() ? 0 : int(std::min<qsizetype>(given->second, length));
            if (plainCount > 0) {
                out.add(text.mid(i, plainCount));
                i += plainCount;
                length -= plainCount;
                if (length == 0)
                    continue;
            }
            const bool blankBefore = isBlank(text, i - 1);
            const bool blankAfter = isBlank(text, i + length);
            bool canOpen = !blankAfter;
            bool canClose = !blankBefore;
            // snake_case and the like: an underscore inside a word marks nothing.
            if (c == QLatin1Char('_') && isWordCharacter(text, i - 1) && isWordCharacter(text, i + length))
                canOpen = canClose = false;
            const bool strongPart = length >= 2;
            const bool emphasisPart = length != 2;
            const bool closes = length <= 3 && canClose && (!strongPart || out.strongOpenWith(c)) &&
                                (!emphasisPart || out.emphasisOpenWith(c));
            const bool opens =
                length <= 3 && canOpen && (!strongPart || !out.strong()) && (!emphasisPart || !out.emphasis());
            if (!closes && !opens) {
                // A marker that neither opens nor closes anything is a plain character.
                out.add(text.mid(i, length));
                i += length;
                continue;
            }
            if (strongPart) {
                if (!closes)
                    strongOpener = {runStart, plainCount};
                out.toggleStrong(c);
            }
            if (emphasisPart) {
                if (!closes)
                    emphasisOpener = {runStart, plainCount};
                out.toggleEmphasis(c);
            }
            i += length;
            continue;
        }
        out.add(c);
        ++i;
    }
    Reading reading;
    // A style still open: its opener was no marker after all. One at a time, since what it
    // closed may then open; both of one run go together.
    if (out.strong() && out.emphasis() && strongOpener.at == emphasisOpener.at)
        reading.unclosed = std::pair{strongOpener.at, strongOpener.plain + 3};
    else if (out.strong())
        reading.unclosed = std::pair{strongOpener.at, strongOpener.plain + 2};
    else if (out.emphasis())
        reading.unclosed = std::pair{emphasisOpener.at, emphasisOpener.plain + 1};
    else
        reading.runs = out.take();
    return reading;
}

} // namespace

std::vector<InlineRun> parseInline(const QString &text)
{
    // Each further reading turns at least one more marker character into text, so this ends.
    std::map<qsizetype, int> plain;
    while (true) {
        Reading reading = read(text, plain);
        if (!reading.unclosed)
            return std::move(reading.runs);
        plain[reading.unclosed->first] = reading.unclosed->second;
    }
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
