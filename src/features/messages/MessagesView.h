#pragma once

#include "app/DMComposeRequest.h"
#include "app/Outliving.h"
#include "features/messages/DMConversationStore.h"
#include "features/messages/DMInboxPane.h"
#include "features/messages/MessagesInboxStore.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DMConversationPane;
class DMDrafts;
class DMNewMessageSheet;
class DMPersonProfileSheet;
class QVBoxLayout;
class Session;
class ShellStore;
class SleepClock;

// The Messages destination: the inbox column beside one conversation. The screen owns both
// stores for as long as it lives and ties them together: it keeps the selection, the column's
// tab and search and one unsent draft per conversation (in memory only), polls the inbox and the
// open conversation, settles read receipts into the inbox row, tells the conversation store
// whether its thread is blocked, and presents the new-message and profile sheets.
//
// The stores poll while the screen is shown (they wait 5 s after the end of each tick; the
// conversation's poll starts over on every change of the selection) and stop when it is hidden
// or goes. A message request, profile lookup or follow already sent runs to its end but touches
// nothing of a screen that has gone.
class MessagesView : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds pollInterval = MessagesInboxStore::pollInterval;
    static constexpr int inboxWidth = 308;

    // `initialThreadId`: a thread handed over by the shell, opened at once and kept selected.
    // `clock` times both polls and the sheet's search; it outlives the screen.
    MessagesView(Session &session, ShellStore &shell, std::optional<QString> initialThreadId, SleepClock &clock,
                 QWidget *parent = nullptr);
    MessagesView(Session &session, ShellStore &shell, std::optional<QString> initialThreadId = std::nullopt,
                 QWidget *parent = nullptr);
    ~MessagesView() override;

    MessagesInboxStore &inbox() const { return *m_inbox; }
    DMConversationStore &conversation() const { return *m_conversation; }
    const std::optional<QString> &selectedThreadId() const { return m_selected; }
    DMInboxTab tab() const { return m_tab; }
    const QString &search() const { return m_search; }
    // The open new-message and profile sheets, if any.
    DMNewMessageSheet *composeSheet() const;
    DMPersonProfileSheet *profileSheet() const;

    // The new-message sheet, for `recipient` or for a person still to be chosen.
    void presentCompose(const std::optional<CommunityPerson> &recipient);
    void presentProfile(const CommunityPerson &person);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> lookUpComposePerson(QPointer<MessagesView> view, Outliving<MessagesInboxStore>::Keep inbox,
                                                 QPointer<ShellStore> shell, QString userId);
    static QCoro::Task<void> afterSent(QPointer<MessagesView> view, Outliving<MessagesInboxStore>::Keep inbox,
                                       QString userId);

    std::optional<QString> viewerId() const;
    bool isBlocked(const QString &threadId) const;
    bool showsPushedThread(const QString &threadId) const;
    void syncBlocked(const QString &threadId);
    void settling(const QString &threadId);
    void restartConversationPoll();

    void select(const std::optional<QString> &threadId);
    void setTab(DMInboxTab tab);
    void setSearch(const QString &search);
    void ensureSelection();
    void composeTo(const QVariantMap &userInfo);
    void resolvePendingCompose();
    void inboxChanged();
    void renderRight();

    Session &m_session;
    ShellStore &m_shell;
    SleepClock &m_clock;
    std::optional<QString> m_initialThreadId;
    Outliving<MessagesInboxStore> m_inbox;
    Outliving<DMConversationStore> m_conversation;
    std::shared_ptr<DMDrafts> m_drafts;

    std::optional<QString> m_selected;
    DMInboxTab m_tab = DMInboxTab::Inbox;
    QString m_search;
    std::optional<DMComposeRequest> m_composeRequest;
    std::optional<QString> m_pendingComposeUserId;
    bool m_resolvingCompose = false;
    int m_loadedRowCount = -1;

    bool m_shown = false;

    DMInboxPane *m_inboxPane;
    QVBoxLayout *m_right;
    QWidget *m_rightContent = nullptr;
    QString m_rightKey;
    DMConversationPane *m_conversationPane = nullptr;
    QPointer<DMNewMessageSheet> m_composeSheet;
    QPointer<DMPersonProfileSheet> m_profileSheet;
};
