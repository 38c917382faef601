#pragma once

#include "model/AgentRecords.h"

#include <QString>
#include <QWidget>

class QLabel;
class QTextEdit;

// One message of an agent thread: the student's on the right in the accent colour, every other
// role on the left under the agent's name. The text is the service's as it is, never markup, and
// can be selected and copied.
class CourseAgentMessageBubble : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 600;
    static inline const QString agentName = QStringLiteral("Orvane Intelligence");

    explicit CourseAgentMessageBubble(const AgentThreadMessage &message, QWidget *parent = nullptr);

    // Whether a message is the student's own: only the role "user" is.
    static bool isStudents(const AgentThreadMessage &message) { return message.role == u"user"; }

    const QString &messageId() const { return m_id; }
    bool isMine() const { return m_mine; }
    // The row naming the agent; null on the student's messages.
    QWidget *agentLabel() const { return m_agentLabel; }
    QTextEdit *textView() const { return m_text; }
    QLabel *timeLabel() const { return m_time; }
    // The column of label, bubble and time, placed on the speaker's side.
    QWidget *column() const { return m_column; }

    // Takes the text and time of a message with the same id and role.
    void apply(const AgentThreadMessage &message);

private:
    QString m_id;
    bool m_mine;
    QWidget *m_column;
    QWidget *m_agentLabel = nullptr;
    QTextEdit *m_text;
    QLabel *m_time;
};
