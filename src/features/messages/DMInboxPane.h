#pragma once

#include "model/MessageRecords.h"

#include <QWidget>

#include <optional>
#include <vector>

class DMCircleButton;
class DMTabPill;
class MessagesInboxStore;
class PillTextField;
class QScrollArea;
class QVBoxLayout;
namespace DMInboxTexts {
struct EmptyText;
}

// The two lists of the inbox column.
enum class DMInboxTab { Inbox, Requests };

// The inbox column of the Messages screen: the title with the compose button, the search, the two
// tabs and the conversations of the chosen tab. It draws what the inbox store publishes and
// starts no work of its own besides the failure's "重试"; the tab, the search and the selected
// conversation are the screen's, which the pane reports as the student changes them.
class DMInboxPane : public QWidget
{
    Q_OBJECT

public:
    // `inbox` is the screen's store and outlives the pane; `viewerId` is the signed-in student.
    DMInboxPane(MessagesInboxStore &inbox, const std::optional<QString> &viewerId, QWidget *parent = nullptr);

    // The tab shown; setting it redraws without emitting tabChanged.
    DMInboxTab tab() const { return m_tab; }
    void setTab(DMInboxTab tab);
    // The search text; setting it redraws without emitting searchChanged.
    QString search() const;
    void setSearch(const QString &search);
    // The conversation whose row is marked; setting it redraws without emitting threadSelected.
    const std::optional<QString> &selectedThreadId() const { return m_selected; }
    void setSelectedThreadId(const std::optional<QString> &threadId);

    // The rows of the tab shown after the search, in the order drawn (empty unless loaded).
    std::vector<InboxThread> shownThreads() const;

Q_SIGNALS:
    // The compose button, Ctrl+N or the empty list's "撰写消息": the screen opens its new-message sheet.
    void composeRequested();
    // The student picked a tab.
    void tabChanged(DMInboxTab tab);
    // The student typed in the search field.
    void searchChanged(const QString &search);
    // The student clicked a conversation's row; the pane has marked it already.
    void threadSelected(const QString &threadId);

private:
    void render();
    void renderList();
    void fillRows(const std::vector<InboxThread> &threads);
    QWidget *emptyState(const DMInboxTexts::EmptyText &text);

    MessagesInboxStore &m_inbox;
    std::optional<QString> m_viewerId;
    DMInboxTab m_tab = DMInboxTab::Inbox;
    std::optional<QString> m_selected;
    DMCircleButton *m_compose;
    PillTextField *m_search;
    DMTabPill *m_inboxPill;
    DMTabPill *m_requestsPill;
    QVBoxLayout *m_body;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr; // the list's rows, while it shows some
    // What the list was last drawn from; an equal state draws nothing again.
    struct Drawn;
    std::shared_ptr<Drawn> m_drawn;
};
