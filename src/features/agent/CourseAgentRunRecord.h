#pragma once

#include "model/AgentRecords.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class ActivitySpinner;
class ClampedText;
class CourseAgentEventRow;
class CourseAgentStore;
class OrganicProgressBar;
class PillButton;
class QLabel;
class QVBoxLayout;

// The run record of the thread's latest job: its stage and progress, the events its stream has
// brought, and a way to connect again once the stream has given up. It reads the job it is handed
// and the store's events and stream state; it keeps nothing of its own between renders but the
// rows it has drawn, so a new event adds a row and leaves the others as they are.
class CourseAgentRunRecord : public QWidget
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Harness 运行记录");
    static inline const QString readingText = QStringLiteral("正在读取运行记录，任务会在后台继续。");
    static inline const QString noRecordText = QStringLiteral("这次运行没有新的记录。");
    static inline const QString backgroundHint =
        QStringLiteral("可以切换课程或离开页面，任务会继续。已完成的章节可先打开预览。");

    explicit CourseAgentRunRecord(CourseAgentStore &store, QWidget *parent = nullptr);

    // Draws the job with the store's events and stream state as they are now.
    void render(const AgentJob &job);
    // Draws the job with the given events, running flag and stream failure.
    void render(const AgentJob &job, const std::vector<AgentEvent> &events, bool running,
                const std::optional<QString> &streamError);

    ActivitySpinner *spinner() const { return m_spinner; }
    ClampedText *stageText() const { return m_stage; }
    QLabel *percentLabel() const { return m_percent; }
    OrganicProgressBar *progressBar() const { return m_bar; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *hintLabel() const { return m_hint; }
    QWidget *reconnectStrip() const { return m_strip; }
    QLabel *streamErrorLabel() const { return m_streamError; }
    PillButton *reconnectButton() const { return m_reconnect; }
    const std::vector<CourseAgentEventRow *> &rows() const { return m_rows; }

    // The bar's tint: the alarm colour only for a run that failed.
    static QColor barTint(const QString &state);

private:
    void renderRows(const std::vector<AgentEvent> &events);

    CourseAgentStore &m_store;
    ActivitySpinner *m_spinner;
    ClampedText *m_stage;
    QLabel *m_percent;
    OrganicProgressBar *m_bar;
    QLabel *m_empty;
    QVBoxLayout *m_rowsLayout;
    QLabel *m_hint;
    QWidget *m_strip;
    QLabel *m_streamError;
    PillButton *m_reconnect;
    std::vector<CourseAgentEventRow *> m_rows;
    // The ids of the events the rows stand for, in order.
    QStringList m_drawn;
    // Rows drawn with the card itself stand still; only later ones move in.
    bool m_rendered = false;
};
