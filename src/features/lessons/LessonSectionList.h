#pragma once

#include "design/media/FigureSource.h"
#include "model/LessonRecords.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class CollapsedSection;
class Figure;
class SelectableText;
class PillButton;
class QLabel;

// What the sections hand back to the article: every selection made in their texts, and the
// notebook button's click with the text to send when nothing is selected.
struct LessonSectionHandlers
{
    std::function<void(const QString &selected)> onSelectionChange;
    std::function<void(const QString &fallback)> onAddToNotebook;
};

// The body of one section: heading, page figure, the text or the knowledge unit's blocks, a
// trailing figure, and the row with the notebook button and the source pages. Each part is
// present only where the section's layout and fields call for it (see LessonSections).
class LessonSectionView : public QWidget
{
    Q_OBJECT

public:
    struct Block
    {
        SelectableText *text = nullptr;
        Figure *figure = nullptr;
    };

    LessonSectionView(const LessonContent::Section &section, const Lesson &lesson, const FigureSource &figures,
                      const LessonSectionHandlers &handlers, QWidget *parent = nullptr);

    SelectableText *heading() const { return m_heading; }
    Figure *pageFigure() const { return m_pageFigure; }
    SelectableText *text() const { return m_text; }
    const std::vector<Block> &blocks() const { return m_blocks; }
    Figure *trailingFigure() const { return m_trailingFigure; }
    PillButton *notebookButton() const { return m_notebook; }
    QLabel *sourcePages() const { return m_sourcePages; }

private:
    SelectableText *m_heading = nullptr;
    Figure *m_pageFigure = nullptr;
    SelectableText *m_text = nullptr;
    std::vector<Block> m_blocks;
    Figure *m_trailingFigure = nullptr;
    PillButton *m_notebook = nullptr;
    QLabel *m_sourcePages = nullptr;
};

// The article's section list: one entry per section of the lesson's content, in order; a
// collapsed section folded into a CollapsedSection that starts closed.
class LessonSectionList : public QWidget
{
    Q_OBJECT

public:
    LessonSectionList(const Lesson &lesson, const FigureSource &figures, const LessonSectionHandlers &handlers,
                      QWidget *parent = nullptr);

    // One per section, in order.
    const std::vector<LessonSectionView *> &sections() const { return m_sections; }
    // The folding card around a section, or null for an open section.
    CollapsedSection *card(std::size_t index) const { return m_cards.at(index); }

private:
    std::vector<LessonSectionView *> m_sections;
    std::vector<CollapsedSection *> m_cards;
};
