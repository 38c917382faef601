#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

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
    // Gives a failed send's text back before what was typed since, the caret and the undo staying
    // with what was typed; while an input method composes, once the composition has ended, so
    // that neither is lost.
    void giveBack(const QString &sent);
    // What giveBack() still holds for the end of a composition (the composer goes first).
    QString takeGivenBack() { return std::exchange(m_givenBack, QString()); }
    void setSending(bool sending);
    void setErrorText(const std::optional<QString> &text);

    DMMessageEditor *editor() const { return m_editor; }
    DMCircleButton *sendButton() const { return m_send; }

Q_SIGNALS:
    void draftChanged(const QString &draft);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSendButton();
    void applyGivenBack();

    DMMessageEditor *m_editor;
    DMCircleButton *m_send;
    QLabel *m_error;
    bool m_sending = false;
    QString m_givenBack;
    bool m_forwarding = false;
};
