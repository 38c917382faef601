#pragma once

#include "design/chat/ChatBubble.h"
#include "model/MessageRecords.h"

class QLabel;

// One message of a conversation: the chat bubble on the sender's side, with the time under it
// and, for the viewer's own read messages, "· 已读". A person's text is shown as written; the AI
// correspondent's as inline markup.
class DMBubble : public ChatBubble
{
    Q_OBJECT

public:
    DMBubble(const ChatMessage &message, bool mine, bool markdown, int maxWidth, QWidget *parent = nullptr);

    const ChatMessage &message() const { return m_message; }
    // Shows a newer state of the same message (a read mark, an edited text) in place, so a
    // selection in an unchanged text survives.
    void setMessage(const ChatMessage &message);

private:
    void renderMeta();

    ChatMessage m_message;
    bool m_markdown;
    QLabel *m_time;
    QLabel *m_read;
};

// The centred capsule that opens a day of the transcript; an empty label gives an empty capsule.
class DMDaySeparator : public QWidget
{
    Q_OBJECT

public:
    explicit DMDaySeparator(const QString &label, QWidget *parent = nullptr);
    QString label() const;
    void setLabel(const QString &label);

private:
    QLabel *m_label;
};
