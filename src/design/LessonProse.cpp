/*
 * Scans the text once, left to right, and turns backslash escapes, backtick spans and runs of
 * stars or underscores into InlineRuns through Builder, which buffers plain text and cuts a run
 * whenever the style flips. Any marker that cannot be matched ends the parse with no result;
 * inlineRuns() then falls back to the raw text, and insertInline() maps each run to a character
 * format.
 */
#include "design/LessonProse.h"

#include "design/Organic.h"

#include <QFontDatabase>
#include <QTextCharFormat>
#include <QTextCursor>

namespace LessonProse {

namespace {

bool isAsciiPunctuation(QChar c)
{
    // Only these ASCII punctuation characters can be escaped.
    static const QString punctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    return punctuation.contains(c);
}

bool isBlank(const QString &text, qsizetype at)
{
    // Positions outside the text count as blank, so a marker at either end acts as if a space
    // bordered it.
    return at < 0 || at >= text.size() || text[at].isSpace();
}

bool isWordCharacter(const QString &text, qsizetype at)
{
    return at >= 0 && at < text.size() && text[at].isLetterOrNumber();
}

// m_pending holds text not yet in a run; every style toggle and code span flushes it first, so
// text before a marker keeps the older style.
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
            // Text flushed in the style the last run already has joins that run; a code run never
            // takes more text.
            if (last.strong == m_strong && last.emphasis == m_emphasis && !last.code) {
                last.text += m_pending;
                m_pending.clear();
                return;
            }
        }
        m_runs.push_back({m_pending, m_strong, m_emphasis, false});
        m_pending.clear();
    }

    void code(const QString &text)
    {
        flush();
        m_runs.push_back({text, m_strong, m_emphasis, true});
    }

    // The style changes from here on; what came before keeps the old one.
    void toggleStrong(QChar marker)
    {
        flush();
        m_strong = !m_strong;
        // Remembering the marker lets a style opened with "**" be closed only by "**", not by
        // "__".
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
};

} // namespace

std::optional<std::vector<InlineRun>> parseInline(const QString &text)
{
    Builder out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            // "\*" gives a literal star; "\x" keeps both characters.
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
            // Example: "``a`b``" opens with two backticks, skips the inner single one because its
            // run is one long, closes at the final pair and yields the code "a`b".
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
                // Skips the whole run, so a run longer than the opening one is not matched in its
                // tail.
                j += run;
            }
            if (close < 0)
                return std::nullopt;
            QString content = text.mid(i + ticks, close - i - ticks);
            // One blank on each side pads a span that begins or ends with a backtick.
            if (content.size() >= 2 && content.front() == QLatin1Char(' ') && content.back() == QLatin1Char(' ')
                && !content.trimmed().isEmpty())
                content = content.mid(1, content.size() - 2);
            out.code(content);
            i = close + ticks;
            continue;
        }
        if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
            qsizetype length = 0;
            while (i + length < n && text[i + length] == c)
                ++length;
            const bool blankBefore = isBlank(text, i - 1);
            const bool blankAfter = isBlank(text, i + length);
            // A run followed by a non-blank may open, and one preceded by a non-blank may close;
            // in "a*b" the star may do either.
            bool canOpen = !blankAfter;
            bool canClose = !blankBefore;
            // snake_case and the like: an underscore inside a word marks nothing.
            if (c == QLatin1Char('_') && isWordCharacter(text, i - 1) && isWordCharacter(text, i + length))
                canOpen = canClose = false;
            // Example: " * " neither opens nor closes and stays a literal star; "****x" could open
            // but is longer than three, so the parse fails.
            if ((!canOpen && !canClose) || length > 3) {
                if (length > 3 && (canOpen || canClose))
                    return std::nullopt;
                out.add(text.mid(i, length));
                i += length;
                continue;
            }
            // A run of one is emphasis, two strong, three both.
            const bool strongPart = length >= 2;
            const bool emphasisPart = length != 2;
            // Closing needs each part the run carries to be open with this same marker; opening
            // needs each part to be closed.
            const bool closes = canClose && (!strongPart || out.strongOpenWith(c))
                                && (!emphasisPart || out.emphasisOpenWith(c));
            const bool opens = canOpen && (!strongPart || !out.strong()) && (!emphasisPart || !out.emphasis());
            // Example: with "**" open, a "***" can neither close (no emphasis is open) nor open
            // (strong is), so the parse fails.
            if (closes || opens) {
                if (strongPart)
                    out.toggleStrong(c);
                if (emphasisPart)
                    out.toggleEmphasis(c);
            } else {
                // A marker that neither opens nor closes what is open leaves the markup unbalanced.
                return std::nullopt;
            }
            i += length;
            continue;
        }
        out.add(c);
        ++i;
    }
    // A style still open at the end, as in "*a", also fails.
    if (out.strong() || out.emphasis())
        return std::nullopt;
    return out.take();
}

std::vector<InlineRun> inlineRuns(const QString &text)
{
    if (auto runs = parseInline(text))
        return std::move(*runs);
    // The fallback run has no style and keeps the markers as written.
    return {InlineRun{text}};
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
            // Code is set at 92% of the base size: a 12-point base gives 11.04 points.
            fixed.setPointSizeF(base.font().pointSizeF() * 0.92);
            // Only the family, fixed pitch and size come from the system fixed font; bold and
            // italic already set for the run stay.
            format.setFontFamilies(fixed.families());
            format.setFontFixedPitch(true);
            format.setFontPointSize(fixed.pointSizeF());
            format.setBackground(Organic::neutral200);
        }
        // insertText turns each line feed into a new block with the cursor's block format.
        cursor.insertText(run.text, format);
    }
}

} // namespace LessonProse
