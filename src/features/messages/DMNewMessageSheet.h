#pragma once

#include "app/Outliving.h"
#include "design/sheet/SheetFrame.h"
#include "features/messages/DMNewMessageStore.h"
#include "model/CommunityRecords.h"
#include "support/Loadable.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class DMMessageEditor;
class PillButton;
class PillTextField;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ShellStore;
class SleepClock;

// The sheet in which the student writes to a classmate for the first time: a person from the
// people search (or the one the caller chose) and the first message, which always goes out as a
// message request. Nothing of it is kept once it closes; its store (searches, the send) says which
// answers it drops. A send already under way runs to its end when the sheet goes: the caller's
// `onSent` is still awaited and its toast still shows, but nothing of the sheet is touched. While
// it sends, the sheet cannot be closed.
class DMNewMessageSheet : public SheetFrame
{
    Q_OBJECT

public:
    // Awaited with the recipient's id once the service took the request, before the toast.
    using OnSent = DMNewMessageStore::OnSent;

    static constexpr int minimumWidth = 540;
    static constexpr int idealWidth = 560;
    static constexpr int minimumHeight = 560;
    static constexpr int idealHeight = 620;
    static constexpr std::chrono::milliseconds searchDelay = DMNewMessageStore::searchDelay;

    // `shell` (its toasts) and `clock` (the search's wait) outlive the sheet.
    DMNewMessageSheet(std::optional<CommunityPerson> preselected, OnSent onSent, ShellStore &shell, SleepClock &clock,
                      QWidget *parent = nullptr);
    ~DMNewMessageSheet() override;

    const std::optional<CommunityPerson> &recipient() const { return m_recipient; }
    const Loadable<std::vector<CommunityPerson>> &people() const { return m_store->people(); }
    bool isSending() const { return m_store->isSending(); }
    // A recipient, a message that is not only blanks, and no send under way.
    bool canSend() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> sendInBackground(Outliving<DMNewMessageStore>::Keep store,
                                              QPointer<DMNewMessageSheet> sheet, QPointer<ShellStore> shell,
                                              OnSent onSent, QString recipientId, QString body);

    QWidget *buildPicker();
    QWidget *buildChip(const CommunityPerson &person);
    void render();
    void showRecipient();
    void renderPeople();
    void renderPeopleItems();
    void updateControls();
    void startLoad();
    void changeRecipient();
    void send();

    OnSent m_onSent;
    ShellStore &m_shell;
    Outliving<DMNewMessageStore> m_store;
    std::optional<CommunityPerson> m_recipient;
    bool m_initialLoadStarted = false;
    QString m_shownPeople; // what the list was last drawn from

    QVBoxLayout *m_recipientBox;
    QWidget *m_picker;
    QWidget *m_chip = nullptr;
    PillButton *m_change = nullptr;
    PillTextField *m_search;
    QScrollArea *m_peopleScroll;
    QVBoxLayout *m_peopleList;
    DMMessageEditor *m_editor;
    QLabel *m_error;
    PillButton *m_cancel;
    PillButton *m_send;
};
