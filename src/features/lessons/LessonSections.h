#pragma once

#include "model/LessonRecords.h"

#include <QString>

#include <cstddef>
#include <optional>

// How a lesson section is laid out, decided from its fields alone. Layout values are the
// service's and compared exactly: "Knowledge_Unit" is not a knowledge unit.
namespace LessonSections {

enum class Layout { OriginalPage, KnowledgeUnit, Other };

Layout layoutOf(const LessonContent::Section &section);

// The position `index` names in a list of `count` assets, when there is one.
std::optional<std::size_t> assetAt(const std::optional<qint64> &index, std::size_t count);

// The page figure above the text: an original page with a valid image index.
std::optional<std::size_t> pageFigure(const LessonContent::Section &section, std::size_t assetCount);
// The figure after the content: any other layout with a valid image index.
std::optional<std::size_t> trailingFigure(const LessonContent::Section &section, std::size_t assetCount);
// Whether the content is the knowledge unit's block list rather than the section text.
bool showsBlocks(const LessonContent::Section &section);

// A block's figure: its image, else its page reference; a page reference shows in compact form.
struct BlockFigure
{
    std::size_t asset;
    bool compact;
};
std::optional<BlockFigure> blockFigure(const LessonContent::Section::ContentBlock &block, std::size_t assetCount);

// The section's own text: `body` when present (even empty), else `explanation`, else "".
QString bodyText(const LessonContent::Section &section);
// What the section's notebook button sends when nothing is selected: a knowledge unit's block
// bodies joined by a blank line, otherwise the section's own text.
QString sectionText(const LessonContent::Section &section);
// The folded card's title: the heading (or "非教学页") and " · 原课件，点击展开".
QString collapsedTitle(const LessonContent::Section &section);
// "来源页：" and the source pages; none when there are no source pages.
std::optional<QString> sourcePagesText(const LessonContent::Section &section);

} // namespace LessonSections
