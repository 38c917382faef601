/*
 * Keeps one person's profile and the viewer's follow state for the profile sheet. load runs the
 * profile request through m_requests under a fixed key and hands it to the loader, whose transform
 * copies the service's follow flag into m_following; cancelLoad aborts that keyed request alone.
 * toggleFollow flips m_following at once and emits changed, awaits the follow request, then either
 * restores the earlier flag or edits the loaded profile to agree, and finally toasts through the
 * shell if it still exists. isFollowing and shownPerson read the freshest source they have.
 */
#include "features/messages/DMPersonProfileStore.h"

#include "app/ShellStore.h"
#include "features/messages/MessagesAPI.h"
#include "network/OrvaneAPI/Community.h"
#include "support/ErrorText.h"

#include <algorithm>

namespace {

// The key the profile request runs under, so cancelLoad aborts that request and no follow.
const QString profileLoadKind = QStringLiteral("profile");

} // namespace

DMPersonProfileStore::DMPersonProfileStore(CommunityPerson person, QObject *parent)
    : QObject(parent)
    , m_person(std::move(person))
    , m_profile([this] { Q_EMIT changed(); },
                {.onFailure = LoaderPolicy::OnFailure::ShowFailure, .onCancel = LoaderPolicy::OnCancel::KeepState},
                [this](DMProfile profile) {
                    // Each loaded profile replaces the button's follow word; when the service
                    // leaves it empty, isFollowing falls through to the profile and then the
                    // person.
                    m_following = profile.following;
                    return profile;
                })
{}

DMPersonProfileStore::~DMPersonProfileStore() = default;

CommunityPerson DMPersonProfileStore::shownPerson() const
{
    const DMProfile *profile = m_profile.state().value();
    if (!profile)
        return m_person;
    return {profile->id,        profile->name,      profile->initials, profile->program,
            profile->yearLabel, profile->avatarUrl, profile->following};
}

bool DMPersonProfileStore::isFollowing() const
{
    if (m_following)
        return *m_following;
    if (const DMProfile *profile = m_profile.state().value(); profile && profile->following)
        return *profile->following;
    return m_person.following.value_or(false);
}

QCoro::Task<void> DMPersonProfileStore::load()
{
    QCoro::Task<DMProfile> call = m_requests.run(profileLoadKind, &MessagesAPI::profile, m_person.id);
    co_await m_profile.load(std::move(call));
}

void DMPersonProfileStore::cancelLoad()
{
    m_requests.cancel(profileLoadKind);
}

QCoro::Task<void> DMPersonProfileStore::toggleFollow(QPointer<ShellStore> shell)
{
    if (m_followBusy)
        co_return;
    // Kept to restore on failure; it may be empty, which hands the answer back to the profile and
    // the person.
    const std::optional<bool> previous = m_following;
    // The button flips before the service answers: not following gives following = true, shown by
    // the changed signal below.
    const bool following = !isFollowing();
    m_following = following;
    m_followBusy = true;
    Q_EMIT changed();

    // Follows are not keyed: the one running is never replaced by a load.
    const QString unkeyed;
    std::optional<QString> failure;
    try {
        co_await m_requests.run(unkeyed, &OrvaneAPI::setFollow, m_person.id, following);
    } catch (const std::exception &error) {
        failure = orvaneMessage(error);
    }
    if (failure) {
        m_following = previous;
    } else {
        // On success a loaded profile takes the new flag and its follower count moves by one,
        // never below zero: 5 followers and an unfollow give 4, and 0 stays 0.
        m_profile.edit([following](DMProfile &profile) {
            profile.following = following;
            if (profile.followersCount)
                profile.followersCount = std::max<qint64>(0, *profile.followersCount + (following ? 1 : -1));
        });
    }
    // Busy clears before the toast, so the button is pressable again whether or not a shell is
    // left to toast through.
    m_followBusy = false;
    Q_EMIT changed();
    // The QPointer is null once the shell has gone, and then no toast shows.
    if (ShellStore *toasts = shell.data())
        toasts->toasts().show(failure     ? *failure
                              : following ? QStringLiteral("已关注 ") + m_person.name
                                          : QStringLiteral("已取消关注"));
}
