#include "features/community/CommunityStore.h"

#include "app/SleepClock.h"
#include "features/community/CommunityInteraction.h"
#include "features/community/CommunityPostAPI.h"
#include "network/OrvaneAPI/Community.h"
#include "support/ErrorText.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The screen's own calls, cancelled when it is hidden; a button's calls have no kind and run on.
const QString shownKind = QStringLiteral("shown");
const QString peopleKind = QStringLiteral("people");
const QString pollKind = QStringLiteral("poll");
const QString publicVisibility = QStringLiteral("public");

} // namespace

CommunityStore::CommunityStore(QObject *parent)
    : CommunityStore(SleepClock::monotonic(), parent)
{}

CommunityStore::CommunityStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{}

CommunityStore::~CommunityStore() = default;

void CommunityStore::setTab(CommunityFeedTab tab)
{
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
    const std::vector<Post> *posts = m_state.value();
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
    const std::vector<Post> *posts = m_state.value();
    if (!posts)
        return {};
    std::map<QString, qint64> counts;
    for (const Post &post : *posts) {
        const std::vector<QString> tags = post.tags();
        for (const QString &tag : std::set<QString>(tags.begin(), tags.end()))
            ++counts[tag];
    }
    std::vector<HotTag> ranked;
    for (const auto &[tag, count] : counts)
        ranked.push_back({tag, count});
    // The map hands them over in text order, which a stable sort keeps among equal counts.
    std::stable_sort(ranked.begin(), ranked.end(), [](const HotTag &a, const HotTag &b) { return a.count > b.count; });
    if (ranked.size() > std::size_t(maximumHotTags))
        ranked.resize(maximumHotTags);
    return ranked;
}

QCoro::Task<void> CommunityStore::load()
{
    return loadAs(QString());
}

QCoro::Task<void> CommunityStore::loadAs(QString kind)
{
    const quint64 revision = ++m_loadRevision;
    const CommunityFeedTab tab = m_tab;
    if (!m_state.isLoaded()) {
        m_state = Loadable<std::vector<Post>>::loading();
        Q_EMIT changed();
    }
    co_await performLoad(tab, revision, kind);
}

void CommunityStore::select(CommunityFeedTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    const quint64 revision = ++m_loadRevision;
    m_state = Loadable<std::vector<Post>>::loading();
    Q_EMIT changed();
    performLoad(tab, revision, QString());
}

QCoro::Task<void> CommunityStore::performLoad(CommunityFeedTab tab, quint64 revision, QString kind)
{
    const QString mode = CommunityFeedTabs::rawValue(tab);
    const qint64 limit = pageSize;
    std::optional<std::vector<Post>> page;
    QString failure;
    bool ended = false; // cancelled, or replaced by a newer call of its kind
    try {
        std::vector<Post> posts = co_await m_requests.run(kind, &OrvaneAPI::feed, mode, limit);
        page.emplace(std::move(posts));
    } catch (const Superseded &) {
        ended = true;
    } catch (const OperationCancelled &) {
        ended = true;
    } catch (const std::exception &error) {
        failure = orvaneMessage(error);
    }
    if (revision != m_loadRevision || tab != m_tab)
        co_return;
    if (page) {
        m_state = Loadable<std::vector<Post>>::loaded(std::move(*page));
    } else if (m_state.isLoaded()) {
        // The page on show stays, with whatever was liked meanwhile; the failure is not shown.
        co_return;
    } else {
        m_state = ended ? Loadable<std::vector<Post>>::idle() : Loadable<std::vector<Post>>::failed(failure);
    }
    Q_EMIT changed();
}

QCoro::Task<void> CommunityStore::poll()
{
    const qint64 generation = ++m_pollGeneration;
    while (generation == m_pollGeneration) {
        try {
            const std::chrono::milliseconds interval = pollInterval;
            co_await m_requests.run(pollKind, &SleepClock::sleep, &m_clock, interval);
        } catch (const OperationCancelled &) {
            break;
        } catch (const Superseded &) {
            break;
        }
        if (generation != m_pollGeneration)
            break;
        if (m_state.isLoaded())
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
    const qint64 generation = m_pollGeneration;
    if (!m_state.isLoaded()) {
        setTab(mode == CommunityMode::Bookmarks ? CommunityFeedTab::Bookmarks : CommunityFeedTab::Recommended);
        co_await loadAs(shownKind);
    }
    // Hidden meanwhile: the suggestions wait for the next showing.
    if (generation == m_pollGeneration)
        co_await loadPeopleAs(peopleKind);
}

void CommunityStore::stop()
{
    ++m_pollGeneration;
    m_requests.cancel(pollKind);
    m_requests.cancel(shownKind);
    m_requests.cancel(peopleKind);
}

Post *CommunityStore::shownPost(const QString &postId)
{
    std::vector<Post> *posts = m_state.value();
    if (!posts)
        return nullptr;
    const auto found = std::find_if(posts->begin(), posts->end(), [&](const Post &post) { return post.id == postId; });
    return found == posts->end() ? nullptr : &*found;
}

std::optional<CommunityInteraction::Mark> CommunityStore::applyInteraction(const QString &postId, const QString &kind,
                                                                           bool active, std::optional<qint64> count)
{
    Post *post = shownPost(postId);
    std::optional<CommunityInteraction::Mark> left;
    if (post)
        left = CommunityInteraction::apply(*post, kind, active, count);
    if (left)
        Q_EMIT changed();
    return left;
}

void CommunityStore::removePost(const QString &postId)
{
    std::vector<Post> *posts = m_state.value();
    if (!posts)
        return;
    if (std::erase_if(*posts, [&](const Post &post) { return post.id == postId; }) > 0)
        Q_EMIT changed();
}

QCoro::Task<void> CommunityStore::toggle(Post post, QString kind, bool active)
{
    const QString key = CommunityInteraction::key(post.id, kind);
    if (m_activeInteractions.contains(key))
        co_return;
    m_activeInteractions.insert(key);
    const std::optional<CommunityInteraction::Mark> step = applyInteraction(post.id, kind, active, std::nullopt);
    std::optional<InteractionResult> answer;
    try {
        InteractionResult result =
            co_await m_requests.run(QString(), &OrvaneAPI::setInteraction, post.id, kind, active);
        answer.emplace(std::move(result));
    } catch (const OperationCancelled &) {
    } catch (const Superseded &) {
    } catch (const std::exception &) {
        // Silent: the optimistic step is taken back below.
    }
    m_activeInteractions.remove(key);
    if (!answer) {
        Post *shown = shownPost(post.id);
        if (step && shown && CommunityInteraction::takeBack(*shown, kind, *step))
            Q_EMIT changed();
        co_return;
    }
    applyInteraction(post.id, kind, answer->active, answer->count);
    if (m_tab == CommunityFeedTab::Bookmarks && kind == CommunityInteraction::bookmarks && !answer->active)
        removePost(post.id);
}

QCoro::Task<void> CommunityStore::publish(QString body, QString visibility, std::vector<OrvaneAPI::PostMediaBody> media)
{
    std::optional<Post> created;
    if (visibility == publicVisibility) {
        const std::optional<QString> noReply;
        Post made = co_await m_requests.run(QString(), &OrvaneAPI::createPost, body, noReply, media);
        created.emplace(std::move(made));
    } else {
        Post made = co_await m_requests.run(QString(), &CommunityPostAPI::createPost, body, visibility, media);
        created.emplace(std::move(made));
    }
    if (m_tab == CommunityFeedTab::Bookmarks)
        co_return;
    std::vector<Post> posts;
    if (const std::vector<Post> *shown = m_state.value())
        posts = *shown;
    std::erase_if(posts, [&](const Post &post) { return post.id == created->id; });
    posts.insert(posts.begin(), std::move(*created));
    m_state = Loadable<std::vector<Post>>::loaded(std::move(posts));
    Q_EMIT changed();
}

QCoro::Task<void> CommunityStore::remove(Post post)
{
    co_await m_requests.run(QString(), &CommunityPostAPI::deletePost, post.id);
    removePost(post.id);
}

QCoro::Task<void> CommunityStore::loadPeople()
{
    return loadPeopleAs(QString());
}

QCoro::Task<void> CommunityStore::loadPeopleAs(QString kind)
{
    if (!m_people.isLoaded()) {
        m_people = Loadable<std::vector<CommunityPerson>>::loading();
        Q_EMIT changed();
    }
    const std::optional<QString> everyone;
    std::optional<std::vector<CommunityPerson>> found;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        std::vector<CommunityPerson> list = co_await m_requests.run(kind, &OrvaneAPI::people, everyone);
        found.emplace(std::move(list));
    } catch (const Superseded &) {
        co_return;
    } catch (const OperationCancelled &) {
        cancelled = true;
    } catch (const std::exception &error) {
        failure = orvaneMessage(error);
    }
    if (found) {
        std::erase_if(*found, [](const CommunityPerson &person) { return person.following.value_or(false); });
        if (found->size() > std::size_t(maximumPeople))
            found->resize(maximumPeople);
        m_people = Loadable<std::vector<CommunityPerson>>::loaded(std::move(*found));
    } else if (m_people.isLoaded()) {
        co_return;
    } else {
        m_people = cancelled ? Loadable<std::vector<CommunityPerson>>::idle()
                             : Loadable<std::vector<CommunityPerson>>::failed(*failure);
    }
    Q_EMIT changed();
}

CommunityPerson *CommunityStore::person(const QString &id)
{
    std::vector<CommunityPerson> *people = m_people.value();
    if (!people)
        return nullptr;
    const auto found =
        std::find_if(people->begin(), people->end(), [&](const CommunityPerson &person) { return person.id == id; });
    return found == people->end() ? nullptr : &*found;
}

QCoro::Task<void> CommunityStore::toggleFollow(CommunityPerson chosen)
{
    const QString id = chosen.id;
    if (m_followPending.contains(id) || !person(id))
        co_return;
    m_followPending.insert(id);
    const std::optional<bool> old = chosen.following;
    const bool following = old ? !*old : true;
    person(id)->following = following;
    Q_EMIT changed();
    bool done = false;
    try {
        co_await m_requests.run(QString(), &OrvaneAPI::setFollow, id, following);
        done = true;
    } catch (const OperationCancelled &) {
    } catch (const Superseded &) {
    } catch (const std::exception &) {
        // Silent: the old value comes back below.
    }
    if (done) {
        if (m_tab == CommunityFeedTab::Following)
            co_await load();
    } else if (CommunityPerson *shown = person(id)) {
        shown->following = old;
    }
    m_followPending.remove(id);
    Q_EMIT changed();
}
