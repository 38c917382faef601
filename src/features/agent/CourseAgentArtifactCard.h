#pragma once

#include "design/media/FigureSource.h"
#include "model/AgentRecords.h"

#include <QString>
#include <QWidget>

#include <vector>

class CourseAgentDraftPreview;
class QLabel;
class QVBoxLayout;
class SpacedText;
class Tag;

// One artifact of a generation run: its symbol, title and state, the one-line summary, and what
// its type adds below: the audit note of a visual audit, the learning units of an outline, the
// preview of a lesson draft.
//
// A card stands for one artifact of one type for life; a newer version of that artifact is shown
// in place, so a draft's unfolded groups and figures survive the run's refreshes.
class CourseAgentArtifactCard : public QWidget
{
    Q_OBJECT

public:
    struct Unit
    {
        QLabel *title = nullptr;
        SpacedText *rationale = nullptr; // null when the unit gives none
    };

    static inline const QString untitledUnit = QStringLiteral("学习单元");

    CourseAgentArtifactCard(const AgentArtifact &artifact, const FigureSource &figures, QWidget *parent = nullptr);

    const AgentArtifact &artifact() const { return m_artifact; }
    // Shows a newer version of the artifact; its type must be the card's.
    void setArtifact(const AgentArtifact &artifact);

    // The symbol drawn before the title for an artifact type.
    static QString symbol(const QString &artifactType);

    QString symbolName() const { return m_symbolName; }
    QLabel *titleLabel() const { return m_title; }
    Tag *stateTag() const { return m_state; }
    QLabel *summaryLabel() const { return m_summary; }
    // Null unless the artifact is a visual audit.
    QLabel *auditNoteLabel() const { return m_auditNote; }
    // Empty unless the artifact is a knowledge outline.
    const std::vector<Unit> &units() const { return m_units; }
    // Null unless the artifact is a lesson draft.
    CourseAgentDraftPreview *draftPreview() const { return m_draft; }

private:
    void showUnits(const JSONValue &content);

    AgentArtifact m_artifact;
    QString m_symbolName;
    QLabel *m_title = nullptr;
    Tag *m_state = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_auditNote = nullptr;
    QWidget *m_unitList = nullptr;
    std::vector<Unit> m_units;
    CourseAgentDraftPreview *m_draft = nullptr;
};
