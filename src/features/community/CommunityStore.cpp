/*
 * Keeps the community screen's state in two Loaders, one for the feed page and one for the people
 * suggestions, and each emits changed() whenever it publishes. The tab, the filter and the sets of
 * interactions, follows and deletes in flight are kept beside them. Every network call and sleep
 * goes through m_requests under a kind string. stop() cancels the screen's own kinds, while calls
 * under an empty kind run on. run() starts poll() and firstLoad(). m_pollGeneration, raised by
 * each poll and by stop(), tells older work that it should end. toggle and toggleFollow change the
 * shown lists at once and undo the change if the call fails.
 */
#include "features/community/CommunityStore.h"

#include "app/SleepClock.h"
#include "features/community/CommunityInteraction.h"
#include "features/community/CommunityPostAPI.h"
#include "network/OrvaneAPI/Community.h"
#include "support/ErrorText.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace {

// The screen's own calls, cancelled when it is hidden; a button's calls have no kind and run on.
const QString shownKind = QStringLiteral("shown");
const QString peopleKind = QStringLiteral("people");
const QString pollKind = QStringLiteral("poll");
const QString publicVisibility = QStringLiteral("public");

// Example: generation 3 sleeps under "poll:3".
QString pollSleepKind(qint64 generation)
{
    return pollKind + u':' + QString::number(generation);
}

// No refreshing flag: a reload of a shown page or list publishes only what it brings, and a
// failed one keeps it without a word; a first load that fails shows the failure.
LoaderPolicy communityQuietPolicy()
{
    LoaderPolicy policy;
    policy.quietRefresh = true;
    return policy;
}

// The people not followed yet, the first four of them in the service's order.
std::vector<CommunityPerson> suggestedPeople(std::vector<CommunityPerson> people)
{
    // An unknown following counts as not followed. Example: of six people with two followed, four
    // remain; ten unfollowed people are cut to the first four.
    std::erase_if(people, [](const CommunityPerson &person) { return person.following.value_or(false); });
    if (people.size() > std::size_t(CommunityStore::maximumPeople))
        people.resize(CommunityStore::maximumPeople);
    return people;
}

} // namespace

CommunityStore::CommunityStore(QObject *parent)
    : CommunityStore(SleepClock::monotonic(), parent)
{}

CommunityStore::CommunityStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_feed([this] { Q_EMIT changed(); }, communityQuietPolicy())
    , m_people([this] { Q_EMIT changed(); }, communityQuietPolicy(), &suggestedPeople)
{
    // A page is the page of one tab: an answer for another ends unapplied.
    m_feed.keyedBy([this] { return CommunityFeedTabs::rawValue(m_tab); });
}

CommunityStore::~CommunityStore() = default;

void CommunityStore::setTab(CommunityFeedTab tab)
{
    // Setting the same tab again emits nothing.
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT changed();
}

void CommunityStore::setFilter(std::optional<CommunityFilter> filter)
{
    if (m_filter == filter)
        return;
    m_filter = std::move(filter);
    Q_EMIT changed();
}

bool CommunityStore::isInteracting(const QString &postId, const QString &kind) const
{
    return m_activeInteractions.contains(CommunityInteraction::key(postId, kind));
}

std::vector<Post> CommunityStore::visiblePosts() const
{
    // There is no value while nothing has loaded yet, or when a first load failed, and the result
    // is then empty.
    const std::vector<Post> *posts = m_feed.state().value();
    if (!posts)
        return {};
    if (!m_filter)
        return *posts;
    std::vector<Post> kept;
    std::copy_if(posts->begin(), posts->end(), std::back_inserter(kept),
                 [this](const Post &post) { return m_filter->matches(post); });
    return kept;
}

QString CommunityStore::emptyTitle() const
{
    // A filter's message wins over the tab's own message.
    if (m_filter)
        return QStringLiteral("没有匹配的动态");
    switch (m_tab) {
    case CommunityFeedTab::Recommended:
        return QStringLiteral("社区里还没有动态");
    case CommunityFeedTab::Following:
        return QStringLiteral("关注同学后，动态会出现在这里");
    case CommunityFeedTab::Bookmarks:
        return QStringLiteral("你还没有收藏动态");
    }
    // Reached only by a value outside the enum's three cases.
    return {};
}

QString CommunityStore::emptyDetail() const
{
    if (m_filter)
        return QStringLiteral("换一个标签或关键词试试。");
    if (m_tab == CommunityFeedTab::Recommended)
        return QStringLiteral("发布第一条真实的学习进展，开启讨论。");
    return QStringLiteral("这里不会用演示内容填充空白。");
}

std::vector<CommunityStore::HotTag> CommunityStore::hotTags() const
{
    const std::vector<Post> *posts = m_feed.state().value();
    if (!posts)
        return {};
    std::map<QString, qint64> counts;
    for (const Post &post : *posts) {
        const std::vector<QString> tags = post.tags();
        // The set counts a tag once per post. Example: posts tagged [a, a, b], [b] and [c] give b
        // 2, a 1, c 1, ranked b, a, c.
        for (const QString &tag : std::set<QString>(tags.begin(), tags.end()))
            ++counts[tag];
    }
    std::vector<HotTag> ranked;
    for (const auto &[tag, count] : counts)
        ranked.push_back({tag, count});
    // The map hands them over in text order, which a stable sort keeps among equal counts.
    std::stable_sort(ranked.begin(), ranked.end(), [](const HotTag &a, const HotTag &b) { return a.count > b.count; });
    // The list is cut to the first eight after sorting.
    if (ranked.size() > std::size_t(maximumHotTags))
        ranked.resize(maximumHotTags);
    return ranked;
}

QCoro::Task<void> CommunityStore::load()
{
    // An empty kind is a button's load, which stop() leaves running.
    return loadAs(QString());
}

QCoro::Task<void> CommunityStore::loadAs(QString kind)
{
    // The tab is read when the call starts. keyedBy in the constructor drops the answer if m_tab
    // has changed by the time it arrives.
    const QString mode = CommunityFeedTabs::rawValue(m_tab);
    const qint64 limit = pageSize;
    QCoro::Task<std::vector<Post>> call = m_requests.run(kind, &OrvaneAPI::feed, mode, limit);
    co_await m_feed.load(std::move(call));
}

void CommunityStore::select(CommunityFeedTab tab)
{
    // Selecting the current tab neither forgets the page nor reloads it.
    if (tab == m_tab)
        return;
    m_tab = tab;
    // Loading at once: a switch that fails or is cancelled never brings the old tab's page back.
    m_feed.forget(LoaderPolicy::Forget::ShowLoading);
    // An empty kind, so stop() does not cancel a switch. The task is not awaited here.
    loadAs(QString());
}

QCoro::Task<void> CommunityStore::poll()
{
    // Raising the generation makes any earlier poll fail its check and end.
    const qint64 generation = ++m_pollGeneration;
    // Each poll sleeps under a kind of its own, which stop() cancels: a later poll never cuts an
    // earlier one's sleep short, the earlier one ends when it wakes.
    const QString sleepKind = pollSleepKind(generation);
    while (generation == m_pollGeneration) {
        try {
            const std::chrono::milliseconds interval = pollInterval;
            // Cancelling this sleep by its kind throws OperationCancelled, which ends the loop.
            co_await m_requests.run(sleepKind, &SleepClock::sleep, &m_clock, interval);
        } catch (const OperationCancelled &) {
            break;
        }
        // The generation is checked again after waking, because a later poll or stop() may have
        // raised it during the sleep.
        if (generation != m_pollGeneration)
            break;
        // While the page is still loading or has failed, this round skips the reload and sleeps
        // again. The reload runs under pollKind, which stop() cancels.
        if (m_feed.state().isLoaded())
            co_await loadAs(pollKind);
    }
}

void CommunityStore::run(CommunityMode mode)
{
    // poll() draws the generation that stop() ends, so the first load reads it after.
    poll();
    firstLoad(mode);
}

QCoro::Task<void> CommunityStore::firstLoad(CommunityMode mode)
{
    // If stop() runs during the first load, the generation changes and the suggestions are
    // skipped.
    const qint64 generation = m_pollGeneration;
    // A page already loaded from an earlier showing keeps its tab and is not reloaded here; the
    // poll refreshes it.
    if (!m_feed.state().isLoaded()) {
        setTab(mode == CommunityMode::Bookmarks ? CommunityFeedTab::Bookmarks : CommunityFeedTab::Recommended);
        co_await loadAs(shownKind);
    }
    // Hidden meanwhile: the suggestions wait for the next showing.
    if (generation == m_pollGeneration)
        co_await loadPeopleAs(peopleKind);
}

void CommunityStore::stop()
{
    // The sleep's kind is built from the current generation, so it is cancelled before the
    // increment. Example: at generation 3 this cancels "poll:3", and the count then goes to 4.
    m_requests.cancel(pollSleepKind(m_pollGeneration));
    ++m_pollGeneration;
    // Only the screen's kinds are cancelled. Loads and actions under an empty kind run to their
    // end.
    m_requests.cancel(pollKind);
    m_requests.cancel(shownKind);
    m_requests.cancel(peopleKind);
}

namespace {

Post *postIn(std::vector<Post> &posts, const QString &postId)
{
    const auto found = std::find_if(posts.begin(), posts.end(), [&](const Post &post) { return post.id == postId; });
    // The first post with that id on the page, or null.
    return found == posts.end() ? nullptr : &*found;
}

} // namespace

std::optional<CommunityInteraction::Mark> CommunityStore::applyInteraction(const QString &postId, const QString &kind,
                                                                           bool active, std::optional<qint64> count)
{
    std::optional<CommunityInteraction::Mark> left;
    // Leaves the mark empty when the post is no longer on the page, for example after a reload
    // dropped it.
    m_feed.edit([&](std::vector<Post> &posts) {
        if (Post *post = postIn(posts, postId))
            left = CommunityInteraction::apply(*post, kind, active, count);
    });
    return left;
}

void CommunityStore::takeBackInteraction(const QString &postId, const QString &kind,
                                         const CommunityInteraction::Mark &step)
{
    m_feed.edit([&](std::vector<Post> &posts) {
        // If the post has gone from the page, nothing is taken back.
        if (Post *post = postIn(posts, postId))
            CommunityInteraction::takeBack(*post, kind, step);
    });
}

void CommunityStore::removePost(const QString &postId)
{
    // Removes every post with that id.
    m_feed.edit(
        [&](std::vector<Post> &posts) { std::erase_if(posts, [&](const Post &post) { return post.id == postId; }); });
}

QCoro::Task<void> CommunityStore::toggle(Post post, QString kind, bool active)
{
    const QString key = CommunityInteraction::key(post.id, kind);
    // The key is per post and kind, so a second ask for the same pair returns at once while the
    // first one runs.
    if (m_activeInteractions.contains(key))
        co_return;
    m_activeInteractions.insert(key);
    // There is no count yet: the optimistic step changes the mark alone until the service answers.
    const std::optional<CommunityInteraction::Mark> step = applyInteraction(post.id, kind, active, std::nullopt);
    std::optional<InteractionResult> answer;
    try {
        InteractionResult result =
            co_await m_requests.run(QString(), &OrvaneAPI::setInteraction, post.id, kind, active);
        answer.emplace(std::move(result));
    } catch (const std::exception &) {
        // Silent, a cancellation included: the optimistic step is taken back below.
    }
    // The key is cleared on both paths before the outcome is applied.
    m_activeInteractions.remove(key);
    if (!answer) {
        // There is no step to take back when the post was not on the page at the time.
        if (step)
            takeBackInteraction(post.id, kind, *step);
        co_return;
    }
    // The service's state and count replace the optimistic ones.
    applyInteraction(post.id, kind, answer->active, answer->count);
    // On the bookmarks tab, a post whose bookmark was cleared leaves the list.
    if (m_tab == CommunityFeedTab::Bookmarks && kind == CommunityInteraction::bookmarks && !answer->active)
        removePost(post.id);
}

QCoro::Task<void> CommunityStore::publish(QString body, QString visibility, std::vector<OrvaneAPI::PostMediaBody> media)
{
    std::optional<Post> created;
    // Public posts go out with no reply target. Other visibilities use the community API with the
    // visibility passed on. Errors from either call propagate to the caller.
    if (visibility == publicVisibility) {
        const std::optional<QString> noReply;
        Post made = co_await m_requests.run(QString(), &OrvaneAPI::createPost, body, noReply, media);
        created.emplace(std::move(made));
    } else {
        Post made = co_await m_requests.run(QString(), &CommunityPostAPI::createPost, body, visibility, media);
        created.emplace(std::move(made));
    }
    // The bookmarks tab does not list a post that was just written.
    if (m_tab == CommunityFeedTab::Bookmarks)
        co_return;
    std::vector<Post> posts;
    // The list starts from a copy of the shown page, or from nothing if no page is loaded.
    if (const std::vector<Post> *shown = m_feed.state().value())
        posts = *shown;
    // A copy with the same id, for example one a poll already brought in, is dropped so the new
    // post appears once, first.
    std::erase_if(posts, [&](const Post &post) { return post.id == created->id; });
    posts.insert(posts.begin(), std::move(*created));
    m_feed.show(std::move(posts));
}

QCoro::Task<bool> CommunityStore::remove(Post post)
{
    const QString id = post.id;
    // A delete already in flight for this id makes the call return false without sending anything.
    if (m_deleting.contains(id))
        co_return false;
    m_deleting.insert(id);
    std::exception_ptr failure;
    try {
        co_await m_requests.run(QString(), &CommunityPostAPI::deletePost, id);
    } catch (const std::exception &) {
        // The error is held so that the id leaves m_deleting on both paths before it is rethrown.
        failure = std::current_exception();
    }
    m_deleting.remove(id);
    if (failure)
        std::rethrow_exception(failure);
    // The post leaves the page only after the service has confirmed the delete.
    removePost(id);
    co_return true;
}

QCoro::Task<void> CommunityStore::loadPeople()
{
    return loadPeopleAs(QString());
}

QCoro::Task<void> CommunityStore::loadPeopleAs(QString kind)
{
    const std::optional<QString> everyone;
    QCoro::Task<std::vector<CommunityPerson>> call = m_requests.run(kind, &OrvaneAPI::people, everyone);
    co_await m_people.load(std::move(call));
}

bool CommunityStore::suggests(const QString &personId) const
{
    const std::vector<CommunityPerson> *people = m_people.state().value();
    // False while the suggestions have no loaded value.
    return people && std::any_of(people->begin(), people->end(),
                                 [&](const CommunityPerson &person) { return person.id == personId; });
}

void CommunityStore::setFollowing(const QString &personId, std::optional<bool> following)
{
    m_people.edit([&](std::vector<CommunityPerson> &people) {
        // Updates every entry with that id.
        for (CommunityPerson &person : people)
            if (person.id == personId)
                person.following = following;
    });
}

QCoro::Task<void> CommunityStore::toggleFollow(CommunityPerson chosen)
{
    const QString id = chosen.id;
    // A follow already pending, or a person missing from the current suggestions, is ignored.
    if (m_followPending.contains(id) || !suggests(id))
        co_return;
    m_followPending.insert(id);
    const std::optional<bool> old = chosen.following;
    // An unknown state counts as not following. Example: nullopt or false becomes true, and true
    // becomes false.
    const bool following = old ? !*old : true;
    setFollowing(id, following);
    bool done = false;
    try {
        co_await m_requests.run(QString(), &OrvaneAPI::setFollow, id, following);
        done = true;
    } catch (const std::exception &) {
        // Silent, a cancellation included: the old value comes back below.
    }
    if (done) {
        // On the Following tab the feed depends on who is followed, so it reloads before the
        // pending mark clears.
        if (m_tab == CommunityFeedTab::Following)
            co_await load();
    } else {
        // Into the list on show now, which a reload of the suggestions may have replaced.
        setFollowing(id, old);
    }
    // changed() is emitted here because the pending set is not part of either loader, so clearing
    // it would otherwise signal nothing.
    m_followPending.remove(id);
    Q_EMIT changed();
}
