/*
 * Spell-checks each text block as Qt highlights it: highlightBlock scans for runs of Latin
 * letters, skips those joined to digits, and asks the DMSpelling whether each word is misspelt,
 * underlining the ones it rejects. setSpelling swaps the dictionary and highlights the whole
 * document again; while that dictionary is still loading, it also waits for its loaded signal to
 * highlight once more.
 */
#include "features/messages/DMSpellHighlighter.h"

#include "design/Organic.h"
#include "features/messages/DMSpelling.h"

namespace {

bool spellingLatinLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

bool spellingApostrophe(QChar c)
{
    // The straight apostrophe and the typographic right quote both count.
    return c == u'\'' || c == u'\u2019';
}

} // namespace

DMSpellHighlighter::DMSpellHighlighter(QTextDocument *document, std::shared_ptr<DMSpelling> spelling)
    : QSyntaxHighlighter(document)
{
    setSpelling(std::move(spelling));
}

DMSpellHighlighter::~DMSpellHighlighter() = default;

void DMSpellHighlighter::setSpelling(std::shared_ptr<DMSpelling> spelling)
{
    // Drops the wait on the previous dictionary, so its late load no longer triggers a
    // rehighlight.
    disconnect(m_loaded);
    m_spelling = std::move(spelling);
    // A dictionary that arrives later checks what was typed meanwhile, once.
    if (m_spelling && !m_spelling->isLoaded())
        m_loaded = connect(m_spelling.get(), &DMSpelling::loaded, this, &QSyntaxHighlighter::rehighlight);
    rehighlight();
}

void DMSpellHighlighter::highlightBlock(const QString &text)
{
    // Until a dictionary has loaded, or when none was found, nothing is underlined.
    if (!m_spelling || !m_spelling->hasDictionary())
        return;
    QTextCharFormat misspelt;
    misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelt.setUnderlineColor(Organic::accent700);
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        if (!spellingLatinLetter(text[at])) {
            ++at;
            continue;
        }
        // A word: Latin letters, with apostrophes inside it ("don't").
        const qsizetype start = at;
        // An apostrophe joins only when a letter follows it: "don't" stays one word, while in
        // "dogs'" the trailing apostrophe ends the word before it.
        while (at < size && (spellingLatinLetter(text[at]) ||
                             (spellingApostrophe(text[at]) && at + 1 < size && spellingLatinLetter(text[at + 1]))))
            ++at;
        // Letters run together with digits (a code, "CYP3A4") are no word to check.
        const bool joined = (start > 0 && text[start - 1].isDigit()) || (at < size && text[at].isDigit());
        // For "CYP3A4" the run "CYP" is followed by 3, so the scan skips on through "3A4" and "A4"
        // is never checked alone.
        if (joined) {
            while (at < size && text[at].isLetterOrNumber())
                ++at;
            continue;
        }
        if (m_spelling->isMisspelt(text.mid(start, at - start)))
            setFormat(int(start), int(at - start), misspelt);
    }
}
