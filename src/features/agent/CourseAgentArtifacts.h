#pragma once

#include "design/media/FigureSource.h"
#include "model/AgentRecords.h"

#include <QString>
#include <QWidget>

#include <vector>

class CourseAgentArtifactCard;
class QLabel;
class QVBoxLayout;

// The "实时产物" section of the conversation: the latest job's artifacts as they arrive, one card
// each, under a heading that counts them. An empty list shows nothing at all.
//
// The pane renders on every change of its store (each event of a running job), so the section
// draws again only when the artifacts differ from those on show, and then keeps every card whose
// artifact is still there: a card follows its artifact's id, not its position.
class CourseAgentArtifacts : public QWidget
{
    Q_OBJECT

public:
    static inline const QString heading = QStringLiteral("实时产物");

    // Figures load through `figures`; the pane gives the lessons' own gate and picture source.
    explicit CourseAgentArtifacts(const FigureSource &figures, QWidget *parent = nullptr);

    void render(const std::vector<AgentArtifact> &artifacts);

    const std::vector<AgentArtifact> &shown() const { return m_shown; }
    // Null while the list is empty.
    QWidget *headingRow() const { return m_cards.empty() ? nullptr : m_headingRow; }
    QLabel *countLabel() const { return m_count; }
    const std::vector<CourseAgentArtifactCard *> &cards() const { return m_cards; }

private:
    FigureSource m_figures;
    QWidget *m_headingRow;
    QLabel *m_count;
    QVBoxLayout *m_column;
    std::vector<AgentArtifact> m_shown;
    std::vector<CourseAgentArtifactCard *> m_cards;
};
