#pragma once

#include "model/AgentRecords.h"

#include <QString>
#include <QWidget>

class CourseAgentStore;
class PillButton;
class QLabel;
class SpacedText;

// The card under a run that failed or was stopped: why it stopped, what a new run keeps, and the
// button that continues or regenerates it. The store does the retry and everything after it.
class CourseAgentRetryCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString busyTitle = QStringLiteral("正在启动…");

    explicit CourseAgentRetryCard(CourseAgentStore &store, QWidget *parent = nullptr);

    // `standard`: the run used the general specification, not the student's own requirements.
    void render(const AgentJob &job, bool standard, bool submitting);

    QLabel *titleLabel() const { return m_title; }
    SpacedText *detailText() const { return m_detail; }
    // Hidden when the job carries no error code.
    QLabel *codeLabel() const { return m_code; }
    PillButton *retryButton() const { return m_retry; }

private:
    CourseAgentStore &m_store;
    QLabel *m_title;
    SpacedText *m_detail;
    QLabel *m_code;
    PillButton *m_retry;
};
