/*
 * Shows a draft lesson read-only. CourseAgentDraftSection lays out one section in a column: its
 * title, then figures and either prose or knowledge blocks. CourseAgentDraftPreview decodes the
 * draft artifact and keeps the sections and assets it last showed. On each setDraft it rebuilds
 * only the positions whose section, or the shared asset list, changed. A section marked collapsed
 * is wrapped in a CollapsedSection, and its open state passes to the replacement at the same
 * position. Replaced widgets leave the column through replaceWidget and then go to discardWidget.
 */
#include "features/agent/CourseAgentDraftPreview.h"

#include "design/CollapsedSection.h"
#include "design/Discard.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/media/Figure.h"
#include "design/text/Prose.h"
#include "design/text/SelectableText.h"
#include "features/agent/CourseAgentSummaries.h"

#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr qreal proseSize = 14;
const QString originalPage = QStringLiteral("original_page");
const QString knowledgeUnit = QStringLiteral("knowledge_unit");

// Renders the text at 14 points in the neutral colour into a document that lives only until this
// function returns.
SelectableText *prose(const QString &text)
{
    const std::unique_ptr<QTextDocument> rendered = Prose::render(text, proseSize, Organic::neutral800);
    return new SelectableText(*rendered);
}

} // namespace

CourseAgentDraftSection::CourseAgentDraftSection(const LessonContent::Section &section,
                                                 const std::vector<LessonContent::Asset> &assets,
                                                 const FigureSource &figures, QWidget *parent)
    : QWidget(parent)
{
    // A figure only for an index inside the draft's assets; the draft may point past them.
    const auto figure = [&](const std::optional<qint64> &index, bool compact) -> Figure * {
        // For example, with 3 assets, index 3 or -1 gives no figure rather than reading past the
        // vector.
        if (!index || *index < 0 || std::size_t(*index) >= assets.size())
            return nullptr;
        const LessonContent::Asset &asset = assets[std::size_t(*index)];
        return new Figure({.url = asset.url, .page = asset.page, .description = asset.alt}, compact, figures);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(10);

    m_title = plainLabel(section.heading.value_or(untitled), OrganicFont::heading(17), Organic::text, true);
    column->addWidget(m_title);

    // An original_page section draws its image above the text; any other layout draws it below,
    // through the trailing figure.
    const bool pageFirst = section.layout == originalPage;
    // Because of the assignment inside the condition, the member stays null when the index gives
    // no figure.
    if (pageFirst && (m_leadingFigure = figure(section.imageIndex, false)))
        column->addWidget(m_leadingFigure);

    // Blocks are shown only for a knowledge_unit layout with at least one block; any other section
    // falls back to sectionText.
    if (showsBlocks(section)) {
        for (const LessonContent::Section::ContentBlock &block : *section.blocks) {
            Block shown;
            // An empty body adds no text widget, but the block is still recorded, so m_blocks has
            // one entry per source block even when both of its pointers are null.
            if (block.body && !block.body->isEmpty()) {
                shown.text = prose(*block.body);
                column->addWidget(shown.text);
            }
            // A page reference names the page the block comes from, so it is drawn compact even
            // when the picture itself is chosen by the image index.
            const std::optional<qint64> index = block.imageIndex ? block.imageIndex : block.pageReferenceIndex;
            if ((shown.figure = figure(index, block.pageReferenceIndex.has_value())))
                column->addWidget(shown.figure);
            m_blocks.push_back(shown);
        }
    } else if (const QString text = sectionText(section); !text.isEmpty()) {
        m_text = prose(text);
        column->addWidget(m_text);
    }

    if (!pageFirst && (m_trailingFigure = figure(section.imageIndex, false)))
        column->addWidget(m_trailingFigure);
}

// Reads the layout in order, so the list matches the screen from top to bottom; layout items that
// carry no widget are skipped.
QList<QWidget *> CourseAgentDraftSection::items() const
{
    QList<QWidget *> shown;
    for (int i = 0; i < layout()->count(); ++i)
        if (QWidget *widget = layout()->itemAt(i)->widget())
            shown << widget;
    return shown;
}

QString CourseAgentDraftSection::sectionText(const LessonContent::Section &section)
{
    if (section.body)
        return *section.body;
    return section.explanation.value_or(QString());
}

bool CourseAgentDraftSection::showsBlocks(const LessonContent::Section &section)
{
    return section.layout == knowledgeUnit && section.blocks && !section.blocks->empty();
}

CourseAgentDraftPreview::CourseAgentDraftPreview(const AgentArtifact &draft, const FigureSource &figures,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_figures(figures)
    , m_explanation(plainLabel(explanation, OrganicFont::body(12), Organic::neutral600, true))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_column->addWidget(m_explanation);
    setDraft(draft);
}

void CourseAgentDraftPreview::setDraft(const AgentArtifact &draft)
{
    // A draft that fails to decode, or lacks sections or assets, yields empty lists, so the
    // preview is left with only its explanation line.
    const std::optional<LessonContent> lesson = CourseAgentSummaries::decodedDraft(draft);
    std::vector<LessonContent::Section> sections;
    std::vector<LessonContent::Asset> assets;
    if (lesson && lesson->sections)
        sections = *lesson->sections;
    if (lesson && lesson->assets)
        assets = *lesson->assets;

    // Positions carry over only while the number of sections does; a different number is a
    // different lesson laid out anew, every group closed.
    const bool samePositions = sections.size() == m_sections.size();
    // Figures index into the asset list, so a change there forces every section to rebuild, even
    // one whose own data is unchanged.
    const bool sameAssets = assets == m_assets;
    // std::exchange leaves the previous sections in `shown` for comparison while m_sections takes
    // the new ones.
    const std::vector<LessonContent::Section> shown = std::exchange(m_sections, std::move(sections));
    m_assets = std::move(assets);
    // For example, going from 4 sections to 5 discards all four items and builds five closed ones;
    // going from 4 to 4 with one section changed rebuilds only that one.
    if (!samePositions) {
        for (const Item &item : m_items)
            discardWidget(item.widget);
        m_items.clear();
    }
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (i < m_items.size()) {
            if (sameAssets && m_sections[i] == shown[i])
                continue;
            const Item old = m_items[i];
            // Only a folded group has an open state to carry over; a section shown directly yields
            // false.
            const bool open = old.disclosure && old.disclosure->isOpen();
            m_items[i] = makeItem(m_sections[i], open);
            // replaceWidget returns the layout item that held the old widget; that item is deleted
            // here, and the widget itself goes to discardWidget.
            delete m_column->replaceWidget(old.widget, m_items[i].widget);
            discardWidget(old.widget);
        } else {
            // m_items and m_sections keep the same length between calls, so this branch runs only
            // on the first call or after the count changed and the items were cleared; new groups
            // therefore start closed.
            m_items.push_back(makeItem(m_sections[i], false));
            m_column->addWidget(m_items.back().widget);
        }
    }
}

CourseAgentDraftPreview::Item CourseAgentDraftPreview::makeItem(const LessonContent::Section &section, bool open) const
{
    Item item;
    item.section = new CourseAgentDraftSection(section, m_assets, m_figures);
    // collapsed is an optional flag; only an explicit true folds the section, and a missing or
    // false value shows it directly.
    if (section.collapsed == true) {
        item.disclosure =
            new CollapsedSection(section.heading.value_or(foldedTitle), item.section, CollapsedSection::Look::Plain);
        item.disclosure->setOpen(open);
        item.widget = item.disclosure;
    } else {
        item.widget = item.section;
    }
    return item;
}
