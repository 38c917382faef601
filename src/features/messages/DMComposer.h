#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class DMCircleButton;
class DMMessageEditor;
class QLabel;

// The input area under an active conversation: the attachment placeholder, the message editor
// and the send button, with the last send's error under them. It holds the draft only while it
// is typed: the pane reads it on every change and sets it back from its kept drafts.
class DMComposer : public QWidget
{
    Q_OBJECT

public:
    explicit DMComposer(std::function<void()> send, QWidget *parent = nullptr);

    QString draft() const;
    // Shows `draft` unless it is shown already (the caret stays then) or an input method is
    // composing (its composition stays).
    void setDraft(const QString &draft);
    void setSending(bool sending);
    void setErrorText(const std::optional<QString> &text);

    DMMessageEditor *editor() const { return m_editor; }
    DMCircleButton *sendButton() const { return m_send; }

Q_SIGNALS:
    void draftChanged(const QString &draft);

private:
    void updateSendButton();

    DMMessageEditor *m_editor;
    DMCircleButton *m_send;
    QLabel *m_error;
    bool m_sending = false;
};
