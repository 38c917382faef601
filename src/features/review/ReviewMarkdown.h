#pragma once

#include "design/text/Prose.h"

#include <QString>

#include <vector>

// A card's answer as the service writes it, in a light Markdown: blocks split at blank lines,
// each a heading, a paragraph (list markers become bullets) or a quote, with inline markup inside.
namespace ReviewMarkdown {

struct Block
{
    enum class Kind { Heading, Paragraph, Quote };

    Kind kind = Kind::Paragraph;
    QString text;

    friend bool operator==(const Block &, const Block &) = default;
};

// The blocks of `text`, in text order; none for an empty or blank text.
std::vector<Block> blocks(const QString &text);

// One block's text styled; unreadable markup gives the text as written, unstyled.
std::vector<Prose::InlineRun> inlineRuns(const QString &text);

} // namespace ReviewMarkdown
