#pragma once

#include "model/AssistantRecords.h"
#include "network/EventStream.h"
#include "network/OrvaneStreams.h"
#include "network/RequestScope.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// One entry of the assistant's transcript. A streamed answer keeps the service's message id, so
// the end of the stream finds it again for its citations.
struct LessonAssistantMessage
{
    enum class Role { User, Assistant };

    QString id;
    Role role = Role::Assistant;
    QString text;
    std::vector<AssistantReply::Citation> citations;
};

// The conversation behind the lesson assistant's panel: the transcript, whether an answer is
// awaited (`thinking`) and the conversation the next question continues. It lives as long as its
// panel; the transcript itself is kept by the service and restored when a panel opens.
//
// Each question starts one answer that owns its stream: a newer question, cancelAnswer() or the
// store's end closes it, and the service sees the connection go. Only the answer of the latest
// question ever clears `thinking`, so a question sent while an older answer still streams keeps
// its typing dots, and the panel keeps sending closed, until its own answer begins.
class LessonAssistantStore : public QObject
{
    Q_OBJECT

public:
    static inline const QString welcomeId = QStringLiteral("assistant-welcome");

    explicit LessonAssistantStore(QObject *parent = nullptr);
    ~LessonAssistantStore() override;

    static LessonAssistantMessage welcome();

    const std::vector<LessonAssistantMessage> &messages() const { return m_messages; }
    bool isThinking() const { return m_thinking; }
    const std::optional<QString> &conversationId() const { return m_conversationId; }
    // Whether an answer's stream is still open.
    bool isAnswering() const;

    // Puts the course's stored conversation in place of the transcript, unless a question went
    // out meanwhile. A failed fetch changes nothing.
    QCoro::Task<void> restoreHistory(QString courseId);
    // Appends the question and starts reading its answer; checks nothing (the panel does).
    void ask(const QString &question, const QString &lessonId, const QString &courseId, bool reducedMotion);
    // Ends the answer still arriving, quietly: its text so far stays.
    void cancelAnswer();

Q_SIGNALS:
    // The transcript was replaced as a whole.
    void messagesReset();
    void messageAdded(int index);
    // The text or the citations of the entry at `index` changed.
    void messageChanged(int index);
    void thinkingChanged(bool thinking);
    void conversationChanged();

private:
    QCoro::Task<void> answer(QString question, QString lessonId, QString courseId, bool reducedMotion, int serial);
    void apply(const AssistantStreamUpdate &update, std::optional<QString> &replyId);
    void append(LessonAssistantMessage message);
    void setThinking(bool thinking);
    void setConversation(std::optional<QString> id);
    int indexOf(const QString &id) const;

    std::vector<LessonAssistantMessage> m_messages;
    bool m_thinking = false;
    std::optional<QString> m_conversationId;
    // Counts questions; an answer whose serial is not the latest is no longer the current one.
    int m_answerSerial = 0;
    EventStream<AssistantStreamUpdate> m_answer;
    RequestScope m_requests; // last: ends the answer and the history fetch first when the store goes
};
