#pragma once

#include "model/AgentRecords.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class CourseAgentMessageBubble;
class Eyebrow;
class QLabel;
class QVBoxLayout;

// The top of a thread's conversation: which kind of run the thread asked for, its title, and the
// messages between the student and the agent in the service's order. A new message adds a bubble;
// the ones already shown stay as they are, with any text the student has selected in them.
class CourseAgentThreadContent : public QWidget
{
    Q_OBJECT

public:
    struct Header
    {
        QString eyebrow;
        QColor eyebrowColor;
        QString subtitle;
    };
    // Every mode but exactly "guided" runs by the standard rules.
    static Header headerFor(const QString &mode);

    explicit CourseAgentThreadContent(QWidget *parent = nullptr);

    void render(const AgentThread &thread);

    Eyebrow *eyebrow() const { return m_eyebrow; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    const std::vector<CourseAgentMessageBubble *> &bubbles() const { return m_bubbles; }

private:
    void renderMessages(const std::vector<AgentThreadMessage> &messages);

    Eyebrow *m_eyebrow;
    QLabel *m_title;
    QLabel *m_subtitle;
    QVBoxLayout *m_messages;
    std::vector<CourseAgentMessageBubble *> m_bubbles;
    // The id and role of each message shown, in order: a bubble's side is fixed when it is made.
    QStringList m_drawn;
};
