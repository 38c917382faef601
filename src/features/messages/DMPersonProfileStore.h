#pragma once

#include "model/CommunityRecords.h"
#include "model/MessageRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class ShellStore;

// The person profile sheet's store: the profile of one person, and whether the viewer follows
// them, which the follow button changes at once and the service then confirms or refuses.
//
// A load shows "loading" unless a profile is on show, and its failure replaces what is on show;
// a cancelled one changes nothing. One follow or unfollow at a time; it runs to its end when the
// sheet has gone (the sheet keeps the store for it), and its toast still shows then.
class DMPersonProfileStore : public QObject
{
    Q_OBJECT

public:
    // `person` as the conversation knows them.
    explicit DMPersonProfileStore(CommunityPerson person, QObject *parent = nullptr);
    ~DMPersonProfileStore() override;

    const CommunityPerson &person() const { return m_person; }
    const Loadable<DMProfile> &state() const { return m_profile.state(); }
    // The profile's person while one is loaded, else the one passed in.
    CommunityPerson shownPerson() const;
    // The follow button's word, else the profile's, else the person's; false when none knows.
    bool isFollowing() const;
    bool isFollowBusy() const { return m_followBusy; }

    QCoro::Task<void> load();
    // The sheet went: its load ends as a cancellation.
    void cancelLoad();
    // Follows the person when not following, else unfollows; toasts through `shell` while it
    // exists. Nothing while one runs.
    QCoro::Task<void> toggleFollow(QPointer<ShellStore> shell);

Q_SIGNALS:
    void changed();

private:
    CommunityPerson m_person;
    std::optional<bool> m_following;
    bool m_followBusy = false;
    Loader<DMProfile> m_profile;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
