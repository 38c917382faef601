#pragma once

#include "app/Outliving.h"
#include "design/sheet/SheetFrame.h"
#include "features/messages/DMPersonProfileStore.h"
#include "model/CommunityRecords.h"
#include "model/MessageRecords.h"
#include "support/Loadable.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class ClampedText;
class PillButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ShellStore;

// Another student's page from a conversation: who they are at once (as the conversation knows
// them), then the profile the service gives, with the follow counts, the biography and a follow
// button. The profile load goes with the sheet; a follow or unfollow already sent runs to its end
// (it keeps the sheet's store) and still shows its toast when the sheet has closed.
class DMPersonProfileSheet : public SheetFrame
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 440;
    static constexpr int minimumHeight = 420;
    static constexpr int idealWidth = 460;
    static constexpr int idealHeight = 460;

    // `shell` (its toasts) outlives the sheet and whatever follow it sent.
    DMPersonProfileSheet(CommunityPerson person, ShellStore &shell, QWidget *parent = nullptr);
    ~DMPersonProfileSheet() override;

    const Loadable<DMProfile> &state() const { return m_store->state(); }
    bool isFollowing() const { return m_store->isFollowing(); }
    bool isFollowBusy() const { return m_store->isFollowBusy(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> followInBackground(Outliving<DMPersonProfileStore>::Keep store,
                                                QPointer<ShellStore> shell);

    void render();
    void renderIdentity();
    void renderContent();
    QWidget *details(const DMProfile &profile);
    QWidget *stat(std::optional<qint64> value, const QString &label, const QString &name);
    void renderFollowButton();

    ShellStore &m_shell;
    Outliving<DMPersonProfileStore> m_store;
    bool m_loadStarted = false;
    // What the identity and the content were last drawn from.
    std::optional<QString> m_shownState;

    QHBoxLayout *m_identity;
    QWidget *m_avatar = nullptr;
    ClampedText *m_name;
    QLabel *m_programme;
    QVBoxLayout *m_content;
    QWidget *m_shown = nullptr;
    PillButton *m_follow = nullptr;
};
