#pragma once

#include "model/AgentRecords.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class CourseAgentStore;
class PillButton;
class ShellStore;

// The card under a draft that waits for the student's approval: publishing turns the draft into
// a lesson of the course and opens that lesson on top of the workspace.
class CourseAgentApprovalCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("草稿等待你的确认");
    static inline const QString publishTitle = QStringLiteral("确认并发布");
    static inline const QString publishedToast = QStringLiteral("课程已发布");

    CourseAgentApprovalCard(CourseAgentStore &store, ShellStore &shell, QWidget *parent = nullptr);

    // The job the card stands for, and whether the store is busy with any action.
    void render(const AgentJob &job, bool submitting);

    const QString &jobId() const { return m_jobId; }
    PillButton *publishButton() const { return m_publish; }

private:
    void publish();
    // Publishes `jobId` and opens its lesson; continues only while the store is there, and the
    // store goes with the pane.
    static QCoro::Task<void> publishJob(QPointer<CourseAgentStore> store, QPointer<ShellStore> shell, QString jobId);

    CourseAgentStore &m_store;
    ShellStore &m_shell;
    QString m_jobId;
    PillButton *m_publish;
};
