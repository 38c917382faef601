#pragma once

#include "design/media/FigureSource.h"
#include "model/AgentRecords.h"
#include "model/LessonRecords.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class CollapsedSection;
class Figure;
class SelectableText;
class QLabel;
class QVBoxLayout;

// One section of a draft lesson as the lesson will read: its title, its page image before the
// text when it is an original page (after the text otherwise), and its prose or knowledge blocks.
class CourseAgentDraftSection : public QWidget
{
    Q_OBJECT

public:
    struct Block
    {
        SelectableText *text = nullptr;
        Figure *figure = nullptr;
    };

    static inline const QString untitled = QStringLiteral("课程章节");

    CourseAgentDraftSection(const LessonContent::Section &section, const std::vector<LessonContent::Asset> &assets,
                            const FigureSource &figures, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    Figure *leadingFigure() const { return m_leadingFigure; }
    // The section's prose when it shows no blocks; null when that text is empty.
    SelectableText *text() const { return m_text; }
    const std::vector<Block> &blocks() const { return m_blocks; }
    Figure *trailingFigure() const { return m_trailingFigure; }
    // Everything the section shows, top to bottom.
    QList<QWidget *> items() const;

    // The text a section shows when it has no blocks: a body, even an empty one, wins over the
    // explanation.
    static QString sectionText(const LessonContent::Section &section);
    static bool showsBlocks(const LessonContent::Section &section);

private:
    QLabel *m_title = nullptr;
    Figure *m_leadingFigure = nullptr;
    SelectableText *m_text = nullptr;
    std::vector<Block> m_blocks;
    Figure *m_trailingFigure = nullptr;
};

// The lesson a draft artifact carries, section by section in the order of the finished course,
// under a line that says so. Folded sections (pages that teach nothing) sit in disclosure groups.
//
// A newer version of the draft changes only the sections that changed: while the draft keeps its
// number of sections, each position keeps whether its group was open, and an unchanged
// section keeps its widgets (its figures' state with them).
class CourseAgentDraftPreview : public QWidget
{
    Q_OBJECT

public:
    static inline const QString explanation = QStringLiteral("以下按正式课程的章节顺序展示正文与配图。");
    static inline const QString foldedTitle = QStringLiteral("非教学页");

    CourseAgentDraftPreview(const AgentArtifact &draft, const FigureSource &figures, QWidget *parent = nullptr);

    void setDraft(const AgentArtifact &draft);

    QLabel *explanationLabel() const { return m_explanation; }
    std::size_t sectionCount() const { return m_items.size(); }
    CourseAgentDraftSection *section(std::size_t index) const { return m_items.at(index).section; }
    // The group around a folded section; null for a section shown directly.
    CollapsedSection *disclosure(std::size_t index) const { return m_items.at(index).disclosure; }

private:
    struct Item
    {
        QWidget *widget = nullptr; // what the column holds: the group, or the section itself
        CollapsedSection *disclosure = nullptr;
        CourseAgentDraftSection *section = nullptr;
    };

    Item makeItem(const LessonContent::Section &section, bool open) const;

    FigureSource m_figures;
    QLabel *m_explanation;
    QVBoxLayout *m_column;
    std::vector<LessonContent::Section> m_sections;
    std::vector<LessonContent::Asset> m_assets;
    std::vector<Item> m_items;
};
