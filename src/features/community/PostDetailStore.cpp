#include "features/community/PostDetailStore.h"

#include "app/ShellStore.h"
#include "features/community/CommunityHandOff.h"
#include "features/community/CommunityInteraction.h"
#include "features/community/CommunityPostAPI.h"
#include "network/OrvaneAPI/Community.h"
#include "support/ErrorText.h"

namespace {

const QString appearKind = QStringLiteral("appear");

} // namespace

PostDetailStore::PostDetailStore(QString postId, ShellStore &shell, QObject *parent)
    : QObject(parent)
    , m_postId(std::move(postId))
    , m_shell(&shell)
{}

PostDetailStore::~PostDetailStore() = default;

bool PostDetailStore::isInteracting(const QString &kind) const
{
    return m_activeInteractions.contains(CommunityInteraction::key(m_postId, kind));
}

void PostDetailStore::toast(const QString &text)
{
    if (m_shell)
        m_shell->toasts().show(text);
}

QCoro::Task<void> PostDetailStore::load()
{
    co_await loadAs(QString());
}

QCoro::Task<void> PostDetailStore::appear()
{
    if (m_state.isLoaded())
        co_return;
    co_await loadAs(appearKind);
}

void PostDetailStore::stopAppearing()
{
    m_requests.cancel(appearKind);
}

QCoro::Task<void> PostDetailStore::loadAs(QString kind)
{
    if (!m_state.isLoaded()) {
        m_state = Loadable<Post>::loading();
        Q_EMIT changed();
    }
    const QString id = m_postId;
    try {
        Post post = co_await m_requests.run(kind, &OrvaneAPI::post, id);
        m_state = Loadable<Post>::loaded(std::move(post));
    } catch (const Superseded &) {
        co_return;
    } catch (const OperationCancelled &) {
        // The post on show stays as it is now, with what the service confirmed meanwhile.
        if (!m_state.isLoaded())
            m_state = Loadable<Post>::idle();
    } catch (const std::exception &error) {
        const QString message = orvaneMessage(error);
        if (m_state.isLoaded())
            toast(message);
        else
            m_state = Loadable<Post>::failed(message);
    }
    Q_EMIT changed();
}

std::optional<CommunityInteraction::Mark> PostDetailStore::apply(const QString &kind, bool active,
                                                                 std::optional<qint64> count)
{
    Post *post = m_state.value();
    std::optional<CommunityInteraction::Mark> left;
    if (post)
        left = CommunityInteraction::apply(*post, kind, active, count);
    if (left)
        Q_EMIT changed();
    return left;
}

QCoro::Task<void> PostDetailStore::toggle(QString kind, bool active)
{
    const Post *post = m_state.value();
    if (!post)
        co_return;
    const QString key = CommunityInteraction::key(post->id, kind);
    if (m_activeInteractions.contains(key))
        co_return;
    m_activeInteractions.insert(key);
    const std::optional<CommunityInteraction::Mark> step = apply(kind, active, std::nullopt);
    const QString id = post->id;
    const QString unkeyed;
    try {
        const InteractionResult answer = co_await m_requests.run(unkeyed, &OrvaneAPI::setInteraction, id, kind, active);
        // The kind asked for, not the answer's: the answer only confirms it.
        apply(kind, answer.active, answer.count);
    } catch (const std::exception &error) {
        Post *shown = m_state.value();
        if (step && shown)
            CommunityInteraction::takeBack(*shown, kind, *step);
        toast(orvaneMessage(error));
    }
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
        m_deleting = false;
        Q_EMIT changed();
        co_return;
    }
    // Stays deleting: the page goes.
    toast(CommunityHandOff::deletedText);
    Q_EMIT deleted();
}
