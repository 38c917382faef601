#pragma once

#include "design/FocusRingButton.h"
#include "model/AgentRecords.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class CourseAgentStore;
class PillTextEditor;
class RoundIconButton;

// A ready-made request offered above an empty composer: a capsule with its title.
class CourseAgentSuggestionChip : public FocusRingButton
{
    Q_OBJECT

public:
    CourseAgentSuggestionChip(const QString &title, const QString &prompt, QWidget *parent = nullptr);

    const QString &prompt() const { return m_prompt; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_prompt;
};

// Where the student of a guided thread tells the agent what they want before it generates: the
// suggestion chips, the editor that sends on Return, the send button and the keyboard hint. Each
// message it sends also starts a run.
class CourseAgentComposer : public QWidget
{
    Q_OBJECT

public:
    struct Suggestion
    {
        QString title;
        QString prompt;
    };

    static constexpr int editorMinHeight = 52;
    static constexpr int editorMaxHeight = 160;
    static constexpr qreal disabledSendOpacity = 0.4;
    static constexpr int sendSize = 46;
    static inline const QString placeholder = QStringLiteral("告诉 Orvane Intelligence 你的基础、目标或讲解偏好…");
    static inline const QString hint = QStringLiteral("Enter 发送并生成 · Shift + Enter 换行");
    static const std::vector<Suggestion> &suggestions();

    // Whether the pane shows the composer: a guided thread that is not running and whose latest
    // job, if any, has not succeeded.
    static bool visibleFor(const std::optional<AgentThread> &thread, bool running);
    static bool canSend(const QString &prompt, bool submitting);
    // What is left in the editor once `sent` went through: text typed after it while the request
    // ran stays; a prompt that no longer begins with it was rewritten and stays as it is.
    static QString afterSend(const QString &prompt, const QString &sent);

    CourseAgentComposer(CourseAgentStore &store, const QString &prompt, QWidget *parent = nullptr);

    QString prompt() const;
    void setPrompt(const QString &prompt);
    // Sends the prompt when it can; nothing otherwise.
    void send();
    // Follows the store: the chips, the send button's state and symbol.
    void render();

    PillTextEditor *editor() const { return m_editor; }
    RoundIconButton *sendButton() const { return m_send; }
    QWidget *chipRow() const { return m_chipRow; }
    const std::vector<CourseAgentSuggestionChip *> &chips() const { return m_chips; }

Q_SIGNALS:
    void promptChanged(const QString &prompt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<void> sendPrompt(QPointer<CourseAgentComposer> composer, CourseAgentStore *store, QString text);
    void removeSent(const QString &sent);

    CourseAgentStore &m_store;
    QWidget *m_chipRow;
    std::vector<CourseAgentSuggestionChip *> m_chips;
    PillTextEditor *m_editor;
    QWidget *m_sendPlace;
    RoundIconButton *m_send;
};
