/*
 * Splits answer text into blocks on blank lines and classifies each block as a quote, heading or
 * paragraph. Windows line endings are normalised first, and each non-empty chunk goes through
 * blockFor. Inline styling is left to Prose::inlineRuns.
 */
#include "features/review/ReviewMarkdown.h"

#include "support/TextTrimming.h"

#include <QStringList>

namespace ReviewMarkdown {

namespace {

QString withoutLeading(const QString &text, QChar marker)
{
    qsizetype at = 0;
    // Every leading copy of the marker is stripped, so "### Title" loses all three hashes.
    while (at < text.size() && text[at] == marker)
        ++at;
    return text.mid(at);
}

Block blockFor(const QString &chunk)
{
    QStringList lines = chunk.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = trimmedHorizontally(line);

    bool quoted = true;
    for (const QString &line : lines)
        quoted = quoted && line.startsWith(QLatin1Char('>'));
    if (quoted) {
        QStringList kept;
        for (const QString &line : lines) {
            const QString content = trimmedHorizontally(withoutLeading(line, QLatin1Char('>')));
            // Lines left empty after the ">" is removed are dropped, so the lines "> a", ">" and
            // "> b" become "a" and "b".
            if (!content.isEmpty())
                kept << content;
        }
        return {Block::Kind::Quote, kept.join(QLatin1Char('\n'))};
    }

    const QString joined = lines.join(QLatin1Char('\n'));
    // Only the chunk's start is checked, so any later lines stay inside the heading text.
    if (joined.startsWith(QLatin1Char('#')))
        return {Block::Kind::Heading, trimmedHorizontally(withoutLeading(joined, QLatin1Char('#')))};

    for (QString &line : lines) {
        // A "- " or "* " at a line's start becomes a bullet and two spaces, so "- dose" becomes "•
        // dose".
        if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* ")))
            line = QStringLiteral("•  ") + line.mid(2);
    }
    return {Block::Kind::Paragraph, lines.join(QLatin1Char('\n'))};
}

} // namespace

std::vector<Block> blocks(const QString &text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::vector<Block> out;
    // Only an exact empty line splits the text; a line holding spaces keeps the paragraphs on
    // either side in one chunk.
    for (const QString &piece : normalised.split(QLatin1String("\n\n"))) {
        const QString chunk = piece.trimmed();
        if (!chunk.isEmpty())
            out.push_back(blockFor(chunk));
    }
    return out;
}

std::vector<Prose::InlineRun> inlineRuns(const QString &text)
{
    return Prose::inlineRuns(text);
}

} // namespace ReviewMarkdown
