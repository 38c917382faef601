#pragma once

#include "features/community/CommunityInteraction.h"
#include "features/community/CommunitySupport.h"
#include "model/CommunityRecords.h"
#include "network/Loader.h"
#include "network/RequestBodies.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

class SleepClock;

// The community screen's store: one page of the selected tab's feed, a filter over it on the
// client, the interactions, publishing and deleting of posts, and the rail's hot tags, people
// and follows.
//
// Which stale results it drops: of overlapping feed loads only the newest applies, and only while
// the tab is still the one it was asked for, so answers of a tab switch arriving out of order
// show only the current tab's page. A page once shown survives a failed or cancelled reload, with
// whatever was liked or followed meanwhile; a tab switch shows loading at once and never the old
// tab's page. Of overlapping suggestion loads, too, only the newest applies.
//
// The screen's own work (its first load, the suggestions, the poll) runs while it is shown and is
// cancelled by stop(); loads a button starts (refresh, retry, a tab) run to their end.
class CommunityStore : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 pageSize = 30;
    static constexpr std::chrono::seconds pollInterval{30};
    static constexpr int maximumHotTags = 8;
    static constexpr int maximumPeople = 4;

    struct HotTag
    {
        QString tag;
        qint64 count = 0;
        friend bool operator==(const HotTag &, const HotTag &) = default;
    };

    explicit CommunityStore(QObject *parent = nullptr);
    // `clock` must outlive the store.
    explicit CommunityStore(SleepClock &clock, QObject *parent = nullptr);
    ~CommunityStore() override;

    const Loadable<std::vector<Post>> &state() const { return m_feed.state(); }
    CommunityFeedTab tab() const { return m_tab; }
    // Changes the tab alone, loading nothing (the screen's first load picks its mode's tab).
    void setTab(CommunityFeedTab tab);
    const std::optional<CommunityFilter> &filter() const { return m_filter; }
    void setFilter(std::optional<CommunityFilter> filter);
    const Loadable<std::vector<CommunityPerson>> &people() const { return m_people.state(); }
    const QSet<QString> &followPending() const { return m_followPending; }
    bool isInteracting(const QString &postId, const QString &kind) const;
    bool isDeleting(const QString &postId) const { return m_deleting.contains(postId); }
    // The clock the poll sleeps on, and the one the feed's times are read from.
    SleepClock &clock() const { return m_clock; }

    // The loaded posts that pass the filter, in the service's order.
    std::vector<Post> visiblePosts() const;
    QString emptyTitle() const;
    QString emptyDetail() const;
    // The hashtags of the loaded page (the filter aside), each counted once per post: most used
    // first, then by text; at most eight.
    std::vector<HotTag> hotTags() const;

    // Reloads the current tab's page; a shown page stays until the answer. Never throws.
    QCoro::Task<void> load();
    // Another tab: loading at once and its page in a task of its own.
    void select(CommunityFeedTab tab);
    // Reloads every 30 s while a page is loaded, until stop().
    QCoro::Task<void> poll();

    // The screen being shown: its first load (the mode's tab, unless a page is loaded already),
    // the suggestions, and the poll. stop() cancels all three.
    void run(CommunityMode mode);
    void stop();

    // Sets or clears a like, bookmark or repost at once and then as the service says; a failure
    // undoes it silently. A second ask for the same post and kind while one runs does nothing.
    QCoro::Task<void> toggle(Post post, QString kind, bool active);
    // Throws the service's error; the new post goes first (not on the bookmarks tab).
    QCoro::Task<void> publish(QString body, QString visibility, std::vector<OrvaneAPI::PostMediaBody> media);
    // Throws the service's error, keeping the post. A post already being deleted takes no
    // second delete: false, and nothing is sent.
    QCoro::Task<bool> remove(Post post);

    // Never throws; a failure with nothing shown becomes the failure.
    QCoro::Task<void> loadPeople();
    // Follows or unfollows at once, then as the service says; a failure restores the old value.
    QCoro::Task<void> toggleFollow(CommunityPerson person);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadAs(QString kind);
    QCoro::Task<void> firstLoad(CommunityMode mode);
    QCoro::Task<void> loadPeopleAs(QString kind);
    std::optional<CommunityInteraction::Mark> applyInteraction(const QString &postId, const QString &kind, bool active,
                                                               std::optional<qint64> count);
    void takeBackInteraction(const QString &postId, const QString &kind, const CommunityInteraction::Mark &step);
    void removePost(const QString &postId);
    bool suggests(const QString &personId) const;
    void setFollowing(const QString &personId, std::optional<bool> following);

    SleepClock &m_clock;
    CommunityFeedTab m_tab = CommunityFeedTab::Recommended;
    Loader<std::vector<Post>> m_feed;
    std::optional<CommunityFilter> m_filter;
    Loader<std::vector<CommunityPerson>> m_people;
    QSet<QString> m_followPending;
    QSet<QString> m_activeInteractions;
    QSet<QString> m_deleting;
    qint64 m_pollGeneration = 0;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
