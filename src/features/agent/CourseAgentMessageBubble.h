#pragma once

#include "design/chat/ChatBubble.h"
#include "model/AgentRecords.h"

#include <QString>

class QLabel;

// One message of an agent thread: the student's on the right, every other role on the left under
// the agent's name, each with its time below.
class CourseAgentMessageBubble : public ChatBubble
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 600;
    static inline const QString agentName = QStringLiteral("Orvane Intelligence");

    explicit CourseAgentMessageBubble(const AgentThreadMessage &message, QWidget *parent = nullptr);

    // Whether a message is the student's own: only the role "user" is.
    static bool isStudents(const AgentThreadMessage &message) { return message.role == u"user"; }

    const QString &messageId() const { return m_id; }
    // The row naming the agent; null on the student's messages.
    QWidget *agentLabel() const { return m_agentLabel; }
    QLabel *timeLabel() const { return m_time; }

    // Takes the text and time of a message with the same id and role.
    void apply(const AgentThreadMessage &message);

private:
    QString m_id;
    QWidget *m_agentLabel = nullptr;
    QLabel *m_time;
};
