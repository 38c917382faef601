/*
 * Keeps the feed's cards keyed by post id. showPosts stores the wanted list and calls step, which
 * updates cards already shown and builds at most cardsPerStep new ones. If any are left, it queues
 * another step for the next event-loop turn. make gives each card actions that look up the card's
 * current post by id, so an action on an updated card uses the latest data.
 */
#include "features/community/CommunityFeedColumn.h"

#include "app/SleepClock.h"
#include "features/community/CommunityStore.h"

#include <QSet>
#include <QTimer>

CommunityFeedColumn::CommunityFeedColumn(CommunityStore &store, Hooks hooks, const FigureSource &media, QWidget *parent)
    : KeyedColumn(spacing, parent)
    , m_store(store)
    , m_hooks(std::move(hooks))
    , m_media(media)
{
    setObjectName(QStringLiteral("communityFeed"));
}

void CommunityFeedColumn::render()
{
    showPosts(m_store.visiblePosts());
}

void CommunityFeedColumn::showPosts(std::vector<Post> posts)
{
    m_wanted = std::move(posts);
    step();
}

void CommunityFeedColumn::step()
{
    const QStringList shownKeys = keys();
    // A set of the shown ids, so the membership test in the loop needs no scan of the list.
    const QSet<QString> shown(shownKeys.begin(), shownKeys.end());
    std::vector<Post> now;
    int built = 0;
    bool waiting = false;
    // With cardsPerStep 2, wanted A,B,C,D,E and only A shown: this step keeps A and builds B and
    // C, leaving D and E out for now; the next step builds D and E.
    for (const Post &post : m_wanted) {
        if (shown.contains(post.id)) {
            now.push_back(post);
        } else if (built < cardsPerStep) {
            now.push_back(post);
            ++built;
        } else {
            waiting = true;
        }
    }
    // Cards for posts left out of now are not built in this step.
    setRows(
        now, [](const Post &post) { return post.id; }, [this](const Post &post) { return make(post); },
        [](CommunityPostCard *card, const Post &post) { card->setPost(post); });
    refreshTimes();
    // The flag allows only one queued step; if showPosts runs first, the queued step works on the
    // newest m_wanted.
    if (waiting && !m_stepQueued) {
        m_stepQueued = true;
        // With this as the context object, the queued step is dropped if the column is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            m_stepQueued = false;
            step();
        });
    }
}

void CommunityFeedColumn::refreshTimes()
{
    const QDateTime now = m_store.clock().now();
    for (CommunityPostCard *card : rowsAs<CommunityPostCard>())
        card->setNow(now);
}

CommunityPostCard *CommunityFeedColumn::card(const QString &postId) const
{
    // The cast holds because every row comes from make, which builds only CommunityPostCard.
    return static_cast<CommunityPostCard *>(row(postId));
}

CommunityPostCard *CommunityFeedColumn::make(const Post &post)
{
    const QString id = post.id;
    // The empty check keeps an unset own id from matching a post whose author id is also empty.
    const bool own = !m_hooks.ownUserId.isEmpty() && post.author.id == m_hooks.ownUserId;
    // Each action reads the card's post of the moment, not the one it was built with.
    const auto current = [this, id]() -> std::optional<Post> {
        if (CommunityPostCard *shown = card(id))
            return shown->post();
        return std::nullopt;
    };
    CommunityPostCard::Actions actions;
    if (m_hooks.open)
        actions.open = [this, current] {
            if (const std::optional<Post> post = current())
                m_hooks.open(*post);
        };
    // Always set, unlike open and message: without a host hook the store toggles the interaction
    // itself.
    actions.interact = [this, current](const QString &kind, bool active) {
        const std::optional<Post> post = current();
        if (!post)
            return;
        if (m_hooks.interact)
            m_hooks.interact(*post, kind, active);
        else
            m_store.toggle(*post, kind, active);
    };
    actions.tag = [this](const QString &tag) { m_store.setFilter(CommunityFilter::tag(tag)); };
    if (m_hooks.message)
        actions.message = [this, current] {
            if (const std::optional<Post> post = current())
                m_hooks.message(*post);
        };
    // Deleting is offered only on the student's own posts, and only when the host gave a remove
    // hook.
    if (own && m_hooks.remove)
        actions.remove = [this, current] {
            if (const std::optional<Post> post = current())
                m_hooks.remove(*post);
        };
    actions.toast = m_hooks.toast;
    return new CommunityPostCard(post, own, true, std::move(actions), m_media, m_store.clock().now());
}
