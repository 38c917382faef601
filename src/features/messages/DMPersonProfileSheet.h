#pragma once

#include "design/sheet/SheetFrame.h"
#include "model/CommunityRecords.h"
#include "model/MessageRecords.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class PillButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ShellStore;

// Another student's page from a conversation: who they are at once (as the conversation knows
// them), then the profile the service gives, with the follow counts, the biography and a follow
// button. The profile load goes with the sheet; a follow or unfollow already sent runs to its end
// and still shows its toast when the sheet has closed.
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

    const Loadable<DMProfile> &state() const { return m_state; }
    // The sheet's own word on following, else the profile's, else the person's; false unknown.
    bool isFollowing() const;
    bool isFollowBusy() const { return m_followBusy; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> followInBackground(QPointer<DMPersonProfileSheet> sheet, QPointer<ShellStore> shell,
                                                QString userId, QString name, bool following,
                                                std::optional<bool> previous);

    QCoro::Task<void> load();
    void toggleFollow();
    void followSettled(bool following, bool succeeded, std::optional<bool> previous);
    CommunityPerson shownPerson() const;
    void renderIdentity();
    void renderContent();
    QWidget *details(const DMProfile &profile);
    QWidget *stat(std::optional<qint64> value, const QString &label, const QString &name);
    void renderFollowButton();

    CommunityPerson m_person;
    ShellStore &m_shell;
    Loadable<DMProfile> m_state;
    std::optional<bool> m_following;
    bool m_followBusy = false;
    bool m_loadStarted = false;

    QHBoxLayout *m_identity;
    QWidget *m_avatar = nullptr;
    QLabel *m_name;
    QLabel *m_programme;
    QVBoxLayout *m_content;
    QWidget *m_shown = nullptr;
    PillButton *m_follow = nullptr;
    RequestScope m_requests; // last: the profile load ends first when the sheet goes
};
