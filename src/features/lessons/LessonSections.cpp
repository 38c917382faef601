/*
 * Pure helpers that decide, from a section's fields alone, its layout and which parts the section
 * view builds. The index helpers turn an optional index into a position only when it falls inside
 * the lesson's asset list, so callers can index assets without checking again.
 */
#include "features/lessons/LessonSections.h"

#include <QStringList>

namespace LessonSections {

// Any other string, including a missing layout, counts as Other.
Layout layoutOf(const LessonContent::Section &section)
{
    if (section.layout == QStringLiteral("original_page"))
        return Layout::OriginalPage;
    if (section.layout == QStringLiteral("knowledge_unit"))
        return Layout::KnowledgeUnit;
    return Layout::Other;
}

// With 3 assets, index 2 gives position 2, while 3, -1 or no index give none; a negative index is
// refused before the unsigned cast.
std::optional<std::size_t> assetAt(const std::optional<qint64> &index, std::size_t count)
{
    if (!index || *index < 0 || std::size_t(*index) >= count)
        return std::nullopt;
    return std::size_t(*index);
}

std::optional<std::size_t> pageFigure(const LessonContent::Section &section, std::size_t assetCount)
{
    if (layoutOf(section) != Layout::OriginalPage)
        return std::nullopt;
    return assetAt(section.imageIndex, assetCount);
}

std::optional<std::size_t> trailingFigure(const LessonContent::Section &section, std::size_t assetCount)
{
    if (layoutOf(section) == Layout::OriginalPage)
        return std::nullopt;
    return assetAt(section.imageIndex, assetCount);
}

bool showsBlocks(const LessonContent::Section &section)
{
    return layoutOf(section) == Layout::KnowledgeUnit && section.blocks && !section.blocks->empty();
}

std::optional<BlockFigure> blockFigure(const LessonContent::Section::ContentBlock &block, std::size_t assetCount)
{
    // An image index is tried first, even when it is out of range: image 7 with 3 assets gives
    // none, though a page reference of 0 would have been valid.
    const std::optional<qint64> index = block.imageIndex ? block.imageIndex : block.pageReferenceIndex;
    const std::optional<std::size_t> asset = assetAt(index, assetCount);
    if (!asset)
        return std::nullopt;
    // Compact follows whether a page reference exists, even when the image index chose the asset.
    return BlockFigure{*asset, block.pageReferenceIndex.has_value()};
}

QString bodyText(const LessonContent::Section &section)
{
    if (section.body)
        return *section.body;
    return section.explanation.value_or(QString());
}

QString sectionText(const LessonContent::Section &section)
{
    // Blocks without a body add nothing, so bodies A and B with a bodyless block between them join
    // as "A", a blank line, "B".
    if (!showsBlocks(section))
        return bodyText(section);
    QStringList pieces;
    for (const LessonContent::Section::ContentBlock &block : *section.blocks) {
        if (block.body)
            pieces << *block.body;
    }
    return pieces.join(QStringLiteral("\n\n"));
}

QString collapsedTitle(const LessonContent::Section &section)
{
    // Without a heading the fixed "非教学页" title is used.
    return section.heading.value_or(QStringLiteral("非教学页")) + QStringLiteral(" · 原课件，点击展开");
}

std::optional<QString> sourcePagesText(const LessonContent::Section &section)
{
    // An empty string counts as no source pages, so no label is built.
    if (!section.sourcePages || section.sourcePages->isEmpty())
        return std::nullopt;
    return QStringLiteral("来源页：") + *section.sourcePages;
}

} // namespace LessonSections
