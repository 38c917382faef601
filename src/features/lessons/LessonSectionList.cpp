/*
 * Builds the lesson article's section widgets. LessonSectionList makes one LessonSectionView per
 * section of the lesson content and wraps the collapsed ones in a CollapsedSection. Each view asks
 * the LessonSections helpers which parts apply, then lays out heading, page figure, blocks or
 * text, trailing figure and the notebook row in that order. Text goes through Prose into
 * SelectableText, which reports selections through the shared handlers; figures are picked from
 * the lesson's assets by index, only after that index has been checked against the asset count.
 */
#include "features/lessons/LessonSectionList.h"

#include "design/CollapsedSection.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/media/Figure.h"
#include "design/text/PlainDocument.h"
#include "design/text/Prose.h"
#include "design/text/SelectableText.h"
#include "features/lessons/LessonSections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr qreal proseSize = 17;

SelectableText *prose(const QString &text, const LessonSectionHandlers &handlers)
{
    // Prose renders the text at proseSize in the body colour; every section's text shares this
    // size.
    const std::unique_ptr<QTextDocument> rendered = Prose::render(text, proseSize, Organic::neutral800);
    return new SelectableText(*rendered, handlers.onSelectionChange);
}

// Missing content or a missing asset list gives an empty list, so every index check below sees a
// count of 0 and no figure is placed.
std::vector<LessonContent::Asset> assetsOf(const Lesson &lesson)
{
    if (!lesson.content || !lesson.content->assets)
        return {};
    return *lesson.content->assets;
}

} // namespace

LessonSectionView::LessonSectionView(const LessonContent::Section &section, const Lesson &lesson,
                                     const FigureSource &figures, const LessonSectionHandlers &handlers,
                                     QWidget *parent)
    : QWidget(parent)
{
    using namespace LessonSections;
    const std::vector<LessonContent::Asset> assets = assetsOf(lesson);
    // The lambda indexes assets without checking; each caller passes an index that pageFigure,
    // blockFigure or trailingFigure has already checked against assets.size().
    const auto figure = [&](std::size_t index, bool compact) {
        const LessonContent::Asset &asset = assets[index];
        return new Figure(
            {.url = asset.url, .sourceName = lesson.sourceName, .page = asset.page, .description = asset.alt}, compact,
            figures);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // A folded section names itself in its card's header instead.
    if (section.heading && !section.heading->isEmpty() && section.collapsed != true) {
        m_heading = new SelectableText(*plainDocument(*section.heading, OrganicFont::heading(26), Organic::text, 3));
        column->addWidget(m_heading);
        column->addSpacing(14);
    }
    // Only an original page gets its figure here, and trailingFigure refuses that same layout, so
    // a section's image index shows at most once, either above the text or below it.
    if (const auto index = LessonSections::pageFigure(section, assets.size())) {
        m_pageFigure = figure(*index, false);
        column->addWidget(m_pageFigure);
        column->addSpacing(20);
    }
    // A knowledge unit with at least one block lists its blocks; any other section falls back to
    // its own text, and shows nothing when that text is empty.
    if (showsBlocks(section)) {
        auto *list = new QVBoxLayout;
        list->setSpacing(16);
        for (const LessonContent::Section::ContentBlock &block : *section.blocks) {
            // A block with neither text nor figure still adds an empty entry, so m_blocks stays
            // aligned with the section's blocks by position.
            Block shown;
            if (block.body && !block.body->isEmpty()) {
                shown.text = prose(*block.body, handlers);
                list->addWidget(shown.text);
            }
            // A page reference places a compact figure; an image index places the full one.
            if (const auto placed = blockFigure(block, assets.size())) {
                shown.figure = figure(placed->asset, placed->compact);
                list->addWidget(shown.figure);
            }
            m_blocks.push_back(shown);
        }
        column->addLayout(list);
    } else if (const QString text = bodyText(section); !text.isEmpty()) {
        m_text = prose(text, handlers);
        column->addWidget(m_text);
    }
    // The spacing is added only when a trailing figure follows, so a section without one ends
    // directly after its content.
    if (const auto index = LessonSections::trailingFigure(section, assets.size())) {
        column->addSpacing(20);
        m_trailingFigure = figure(*index, false);
        column->addWidget(m_trailingFigure);
    }

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 14, 0, 0);
    row->setSpacing(12);
    m_notebook = new PillButton(QStringLiteral("＋ 加入科目笔记"), std::nullopt, PillButton::Style::Ink,
                                PillButton::Size::Compact);
    m_notebook->setToolTip(QStringLiteral("把选中的正文（或这一节）加入科目笔记"));
    // The fallback is the section's text at construction time; it is captured with a copy of the
    // handler, so the click never reads back through the section.
    const QString fallback = sectionText(section);
    const auto add = handlers.onAddToNotebook;
    connect(m_notebook, &QAbstractButton::clicked, this, [add, fallback] {
        if (add)
            add(fallback);
    });
    row->addWidget(m_notebook);
    // Sections without source pages get no label, and sourcePages() stays null for them.
    if (const auto pages = sourcePagesText(section)) {
        m_sourcePages = plainLabel(*pages, OrganicFont::body(11.5), Organic::neutral600);
        row->addWidget(m_sourcePages);
    }
    row->addStretch(1);
    column->addLayout(row);
}

LessonSectionList::LessonSectionList(const Lesson &lesson, const FigureSource &figures,
                                     const LessonSectionHandlers &handlers, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without content or sections the list stays empty, and sections() and card() have nothing to
    // return.
    if (!lesson.content || !lesson.content->sections)
        return;
    for (const LessonContent::Section &section : *lesson.content->sections) {
        auto *body = new LessonSectionView(section, lesson, figures, handlers);
        m_sections.push_back(body);
        CollapsedSection *card = nullptr;
        // Only an explicit true folds the section; an unset flag leaves it open. The view itself
        // leaves out its heading in this case, because the card's title carries it.
        if (section.collapsed == true) {
            card = new CollapsedSection(LessonSections::collapsedTitle(section), body);
            column->addWidget(card);
        } else {
            column->addWidget(body);
        }
        // A null is pushed for an open section, so card(i) lines up with sections()[i].
        m_cards.push_back(card);
        column->addSpacing(26);
    }
}
