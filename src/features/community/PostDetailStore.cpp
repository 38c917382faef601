/*
 * Backs the post page: a Loader holds the post, and each action is a coroutine that sends its
 * request through m_requests and reports through changed(), replySent() or deleted(). Loads go
 * through loadAs, which tags the request with a kind so that stopAppearing() can cancel the appear
 * load alone. Likes and similar interactions are applied to the shown post before their request
 * and then confirmed or taken back, with one request per post and kind at a time. Failures that
 * come after the post has been shown reach the user as shell toasts.
 */
#include "features/community/PostDetailStore.h"

#include "app/ShellStore.h"
#include "features/community/CommunityHandOff.h"
#include "features/community/CommunityInteraction.h"
#include "features/community/CommunityPostAPI.h"
#include "network/OrvaneAPI/Community.h"
#include "support/ErrorText.h"

namespace {

// The request kind shared by appear() and stopAppearing(); no other call uses it, so cancelling it
// leaves replies, interactions and deletions running.
const QString appearKind = QStringLiteral("appear");

// No refreshing indicator: a refresh publishes only the post it brings, and one that fails or is
// cancelled leaves the post on show as it is (the failure toasts).
LoaderPolicy postDetailPolicy()
{
    LoaderPolicy policy;
    policy.quietRefresh = true;
    return policy;
}

} // namespace

PostDetailStore::PostDetailStore(QString postId, ShellStore &shell, QObject *parent)
    : QObject(parent)
    , m_postId(std::move(postId))
    , m_shell(&shell)
    , m_post([this] { Q_EMIT changed(); }, postDetailPolicy())
{}

PostDetailStore::~PostDetailStore() = default;

bool PostDetailStore::isInteracting(const QString &kind) const
{
    return m_activeInteractions.contains(CommunityInteraction::key(m_postId, kind));
}

void PostDetailStore::toast(const QString &text)
{
    // The shell is held through a QPointer, so a toast raised after the shell has gone is dropped
    // instead of reaching a dead object.
    if (m_shell)
        m_shell->toasts().show(text);
}

QCoro::Task<void> PostDetailStore::load()
{
    co_await loadAs(QString());
}

QCoro::Task<void> PostDetailStore::appear()
{
    // A post already shown is not loaded again when the page reappears; only load() refreshes it.
    if (m_post.state().isLoaded())
        co_return;
    co_await loadAs(appearKind);
}

void PostDetailStore::stopAppearing()
{
    m_requests.cancel(appearKind);
}

QCoro::Task<void> PostDetailStore::loadAs(QString kind)
{
    const QString id = m_postId;
    QCoro::Task<Post> call = m_requests.run(kind, &OrvaneAPI::post, id);
    const LoadOutcome outcome = co_await m_post.load(std::move(call));
    // A first load shows its failure on the page; a refresh's goes to a toast.
    if (outcome.end == LoadOutcome::End::Failed && m_post.state().isLoaded())
        toast(outcome.failure);
}

std::optional<CommunityInteraction::Mark> PostDetailStore::apply(const QString &kind, bool active,
                                                                 std::optional<qint64> count)
{
    std::optional<CommunityInteraction::Mark> left;
    // Edits the loaded post through the Loader and captures the mark CommunityInteraction::apply
    // returns, so a failure can take it back.
    m_post.edit([&](Post &post) { left = CommunityInteraction::apply(post, kind, active, count); });
    return left;
}

void PostDetailStore::takeBack(const QString &kind, const CommunityInteraction::Mark &step)
{
    m_post.edit([&](Post &post) { CommunityInteraction::takeBack(post, kind, step); });
}

QCoro::Task<void> PostDetailStore::toggle(QString kind, bool active)
{
    const Post *post = m_post.state().value();
    if (!post)
        co_return;
    const QString id = post->id;
    const QString key = CommunityInteraction::key(id, kind);
    // The key joins post id and kind, so a like and a bookmark can run together while a second
    // like for the same post returns here at once.
    if (m_activeInteractions.contains(key))
        co_return;
    m_activeInteractions.insert(key);
    // Applied before the request with no count; the mark it returns, when there is one, is what a
    // failure takes back.
    const std::optional<CommunityInteraction::Mark> step = apply(kind, active, std::nullopt);
    const QString unkeyed;
    try {
        const InteractionResult answer = co_await m_requests.run(unkeyed, &OrvaneAPI::setInteraction, id, kind, active);
        // The kind asked for, not the answer's: the answer only confirms it.
        apply(kind, answer.active, answer.count);
    } catch (const std::exception &error) {
        if (step)
            takeBack(kind, *step);
        toast(orvaneMessage(error));
    }
    // Reached after success and failure alike, so the kind can be asked for again either way.
    m_activeInteractions.remove(key);
    Q_EMIT changed();
}

QCoro::Task<void> PostDetailStore::send(QString text)
{
    const QString body = text.trimmed();
    if (body.isEmpty() || m_sending)
        co_return;
    m_sending = true;
    Q_EMIT changed();
    const std::optional<QString> replyTo = m_postId;
    const std::vector<OrvaneAPI::PostMediaBody> noMedia;
    const QString unkeyed;
    bool sent = false;
    try {
        co_await m_requests.run(unkeyed, &OrvaneAPI::createPost, body, replyTo, noMedia);
        sent = true;
    } catch (const std::exception &error) {
        toast(orvaneMessage(error));
    }
    if (sent) {
        Q_EMIT replySent();
        // m_sending stays true through this reload, so the composer stays locked until the
        // refreshed replies arrive.
        co_await loadAs(unkeyed);
    }
    m_sending = false;
    Q_EMIT changed();
}

QCoro::Task<void> PostDetailStore::deletePost()
{
    if (m_deleting)
        co_return;
    m_deleting = true;
    Q_EMIT changed();
    const QString id = m_postId;
    const QString unkeyed;
    try {
        co_await m_requests.run(unkeyed, &CommunityPostAPI::deletePost, id);
    } catch (const std::exception &error) {
        toast(orvaneMessage(error));
        // Only a failure clears m_deleting; after a success it stays set, so a second deletePost()
        // returns at the guard.
        m_deleting = false;
        Q_EMIT changed();
        co_return;
    }
    // Stays deleting: the page goes.
    toast(CommunityHandOff::deletedText);
    Q_EMIT deleted();
}
