#pragma once

#include "app/Outliving.h"
#include "model/CommunityRecords.h"
#include "model/MessageRecords.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class DMComposer;
class DMConversationStore;
class DMDrafts;
class DMTranscriptView;
class QVBoxLayout;
class ShellStore;

// The right-hand side of the Messages screen: one conversation's header, the banner that explains
// its state, the transcript by day and, only while the conversation is active, the composer. It
// shows what the conversation store publishes (the screen opens the thread and polls it) and acts
// only through that store: sending, answering a message request, retrying an AI reply. These
// actions keep the store and the drafts, not the pane: they finish when the pane or the screen
// goes meanwhile, and a failed send gives its text back to its own thread's draft.
class DMConversationPane : public QWidget
{
    Q_OBJECT

public:
    // `threadId`: the thread the screen opened `store` on (a pane is built for one thread);
    // `row`: its inbox row, which stands in until the store has the thread; `drafts`: the
    // screen's unsent texts; `shell`: for toasts. The store and the shell outlive the pane.
    DMConversationPane(const QString &threadId, const std::optional<InboxThread> &row,
                       Outliving<DMConversationStore> &store, const std::optional<QString> &viewerId,
                       std::shared_ptr<DMDrafts> drafts, ShellStore &shell, QWidget *parent = nullptr);
    ~DMConversationPane() override;

    const QString &threadId() const { return m_threadId; }
    // A newer inbox row of the thread (after an inbox poll); redraws what it stands in for.
    void setRow(const std::optional<InboxThread> &row);

    // The widest a bubble may be in a transcript `width` wide: (width − 52) × 0.8, at least 200.
    static int bubbleWidth(int width);

Q_SIGNALS:
    // The header's "查看主页": the screen shows that person's profile.
    void profileRequested(const CommunityPerson &person);
    // The service took an answer to the message request: the screen merges the thread into its row.
    void threadChanged(const MessageThread &thread);

private:
    struct Shown;
    static QCoro::Task<void> sendInBackground(Outliving<DMConversationStore>::Keep store,
                                              std::shared_ptr<DMDrafts> drafts, QPointer<ShellStore> shell,
                                              QPointer<DMConversationPane> pane, QString threadId, QString body);
    static QCoro::Task<void> respondInBackground(Outliving<DMConversationStore>::Keep store, QPointer<ShellStore> shell,
                                                 QPointer<DMConversationPane> pane, bool accept);
    static QCoro::Task<void> retryAIInBackground(Outliving<DMConversationStore>::Keep store, QPointer<ShellStore> shell,
                                                 QString messageId);
    static QCoro::Task<void> reloadInBackground(Outliving<DMConversationStore>::Keep store);

    void keepGivenBack();
    void render();
    void renderHeader();
    void renderBanner();
    void renderTranscript();
    void renderComposer();

    void send();
    void respond(bool accept);
    void retryAI(const QString &messageId);

    const MessageThread *currentThread() const;
    std::optional<CommunityPerson> otherPerson() const;
    bool isOrvaneIntelligence() const;
    std::optional<bool> aiCanReply() const;
    QString displayName() const;
    QString subtitle() const;

    QString m_threadId;
    std::optional<InboxThread> m_row;
    Outliving<DMConversationStore> &m_store;
    std::optional<QString> m_viewerId;
    std::shared_ptr<DMDrafts> m_drafts;
    ShellStore &m_shell;
    std::optional<QString> m_sendError;

    QVBoxLayout *m_header;
    QWidget *m_headerContent = nullptr;
    QString m_headerKey;
    QVBoxLayout *m_bannerBox;
    QWidget *m_banner = nullptr;
    QString m_bannerKey;
    DMTranscriptView *m_transcript;
    QString m_stateKey;
    QWidget *m_composerDivider;
    DMComposer *m_composer = nullptr;
    std::optional<QString> m_lastMessageId;
    bool m_wasLoading = false;
    bool m_renderedOnce = false;
};
