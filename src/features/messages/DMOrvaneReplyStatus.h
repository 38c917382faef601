#pragma once

#include "model/MessageRecords.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

// What the AI thread shows under one of the viewer's own messages about the AI correspondent's
// reply: an invitation to upgrade, a progress line while the reply is queued or written, a
// failed reply with a retry, or nothing at all. It keeps no state and calls no service: its
// reply and retry buttons call back into the pane, its plan buttons open the plan page.
class DMOrvaneReplyStatus : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Nothing, Upgrade, Progress, Failed };

    explicit DMOrvaneReplyStatus(QWidget *parent = nullptr);

    // Asked for by the reply and retry buttons; never while `busy`.
    void setOnRetry(std::function<void()> onRetry);
    // Builds the card for `reply`: `canReply` is the viewer's AI access in the thread, `busy`
    // that a retry of this message runs, `maxWidth` the widest the card may grow.
    void render(const std::optional<OrvaneAIReply> &reply, bool canReply, bool busy, int maxWidth);

    Kind kind() const { return m_kind; }

    static Kind kindOf(const std::optional<OrvaneAIReply> &reply);
    static QString progressText(const QString &state);
    static QString failureText(const std::optional<OrvaneAIReply> &reply);

private:
    QWidget *card(const QString &symbol, const QString &title, const QString &text, QHBoxLayout *&actions,
                  int maxWidth);
    QWidget *progressLine(const QString &text);

    std::function<void()> m_onRetry;
    QHBoxLayout *m_row;
    QWidget *m_content = nullptr;
    Kind m_kind = Kind::Nothing;
};
