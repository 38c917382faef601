#pragma once

#include "model/MessageRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

class SleepClock;

// The one conversation the Messages screen shows: its thread and transcript, the viewer's AI
// access and each message's AI reply state, and the conversation's actions.
//
// Stale answers are dropped on arrival. A transcript applies only when it is the newest fetch's
// and belongs to the thread still shown; fetches supersede one another. A send, an AI retry, an
// answer to a request or a read receipt already started runs to its end (the screen's action
// tasks keep the store) but changes nothing of a thread opened since; one that changes the thread
// on show ends the transcript fetch still under way, whose answer predates it. A fetch shows nothing of
// itself until its outcome (opening and retrying show "loading" first); a silent refetch keeps a
// transcript on show when it fails, any other failed fetch replaces it with the failure, and a
// cancelled one changes nothing.
class DMConversationStore : public QObject
{
    Q_OBJECT

public:
    using Messages = std::vector<ChatMessage>;

    static constexpr std::chrono::seconds pollInterval{5};

    explicit DMConversationStore(QObject *parent = nullptr);
    // `clock` times the poll; it must outlive the store.
    explicit DMConversationStore(SleepClock &clock, QObject *parent = nullptr);
    ~DMConversationStore() override;

    const Loadable<Messages> &state() const { return m_messages.state(); }
    const std::optional<MessageThread> &thread() const { return m_thread; }
    bool isSending() const { return m_isSending; }
    bool isResponding() const { return m_isResponding; }
    const std::optional<QString> &threadId() const { return m_threadId; }
    bool isBlocked() const { return m_isBlocked; }
    const std::optional<OrvaneAIAccess> &aiAccess() const { return m_aiAccess; }
    const std::map<QString, OrvaneAIReply> &aiReplies() const { return m_aiReplies; }
    const std::optional<QString> &retryingMessageId() const { return m_retryingMessageId; }

    // Whether the inbox row says "blocked"; the screen sets it, nothing here changes it.
    void setBlocked(bool blocked);

    // "blocked" while blocked, else the thread's state; none without a thread.
    std::optional<QString> relationshipState() const;
    bool isIncomingRequest(const std::optional<QString> &viewerId) const;
    bool isOutgoingRequest(const std::optional<QString> &viewerId) const;
    // The other person's programme and year ("药学 · 大三"); empty without them.
    QString subtitle() const;

    // Shows the thread: another one starts from nothing, the one on show keeps what it has.
    QCoro::Task<void> open(QString threadId);
    // The transcript call for `threadId`; `silent` keeps a transcript on show if it fails. Ends
    // with Superseded when a newer fetch replaced it.
    QCoro::Task<void> fetch(QString threadId, bool silent);
    // Loads the shown thread again, "loading" over a transcript on show.
    QCoro::Task<void> retry();

    // The text to show when the message did not go out; none when it did (or when the thread
    // changed meanwhile, which shows nothing of it).
    QCoro::Task<std::optional<QString>> send(QString body);
    QCoro::Task<std::optional<QString>> retryAI(QString messageId);
    // Whether the service took the answer; its failure text is not passed on.
    QCoro::Task<bool> respondToRequest(bool accept);
    // Sends a read receipt through the newest incoming message, once per message, in an active
    // thread only; true when the service took it.
    QCoro::Task<bool> markReadIfNeeded(std::optional<QString> viewerId);

    // The screen's task for the selected thread while it is shown: opens it and settles its read
    // receipt, then refetches it silently 5 s after each tick has ended and settles again.
    // Returns after stop(); another run() stops the one before.
    QCoro::Task<void> run(QString threadId, std::optional<QString> viewerId);
    // Ends run() (signing out does too): its wait ends at once; a call under way still lands as
    // the store decides.
    void stop();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void changed();
    // run() is about to settle `threadId`'s read receipt: the screen brings the blocked flag and
    // the inbox row up to date first.
    void settling(const QString &threadId);
    // The service took a read receipt that run() sent for `threadId`.
    void readReceiptTaken(const QString &threadId);

private:
    static QString friendlySendError(const std::exception &error);
    bool shows(const QString &threadId) const { return m_threadId == threadId; }
    // The transcript as the newest answer brings it; takes over its thread and reply states.
    Messages adopt(DMConversation answer);
    QCoro::Task<void> settle(quint64 generation, QString threadId, std::optional<QString> viewerId);
    // After a send, an AI retry or an answer to the request: the transcript fetch under way ends
    // unapplied.
    void endEarlierFetch();

    SleepClock &m_clock;
    std::optional<MessageThread> m_thread;
    bool m_isSending = false;
    bool m_isResponding = false;
    std::optional<QString> m_threadId;
    bool m_isBlocked = false;
    std::optional<OrvaneAIAccess> m_aiAccess;
    std::map<QString, OrvaneAIReply> m_aiReplies;
    std::optional<QString> m_retryingMessageId;
    std::optional<QString> m_readReceiptSent;
    Loader<Messages, DMConversation> m_messages;
    bool m_running = false;
    quint64 m_runGeneration = 0;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
