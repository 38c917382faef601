#include "features/messages/MessagesInboxStore.h"

#include "features/messages/DMTimeFormat.h"
#include "features/messages/DMViewer.h"
#include "features/messages/MessagesAPI.h"
#include "support/ErrorText.h"

#include <algorithm>
#include <iterator>

namespace {

const QString fetchKind = QStringLiteral("threads");

bool isIncomingRequest(const InboxThread &row, const std::optional<QString> &viewerId)
{
    return DMViewer::isIncomingRequest(row.thread.relationshipState, row.thread.request, viewerId);
}

} // namespace

MessagesInboxStore::MessagesInboxStore(QObject *parent)
    : QObject(parent)
{}

QCoro::Task<void> MessagesInboxStore::load()
{
    if (!m_state.isLoaded()) {
        m_state = Loadable<Rows>::loading();
        Q_EMIT changed();
    }
    co_await fetch();
}

QCoro::Task<void> MessagesInboxStore::fetch()
{
    const quint64 revision = ++m_loadRevision;
    const QString kind = fetchKind;
    std::optional<Rows> answer;
    QString failure;
    try {
        Rows items = co_await m_requests.run(kind, &MessagesAPI::threads);
        answer.emplace(std::move(items));
    } catch (const OperationCancelled &) {
        co_return;
    } catch (const std::exception &error) {
        failure = orvaneMessage(error);
    }
    if (revision != m_loadRevision)
        co_return;
    if (answer)
        m_state = Loadable<Rows>::loaded(std::move(*answer));
    else if (!m_state.isLoaded())
        m_state = Loadable<Rows>::failed(failure);
    // A failed refetch publishes the rows it kept.
    Q_EMIT changed();
}

const MessagesInboxStore::Rows &MessagesInboxStore::rows() const
{
    static const Rows none;
    const Rows *loaded = m_state.value();
    return loaded ? *loaded : none;
}

InboxThread *MessagesInboxStore::row(const QString &threadId)
{
    Rows *loaded = m_state.value();
    if (!loaded)
        return nullptr;
    const auto found = std::find_if(loaded->begin(), loaded->end(),
                                    [&](const InboxThread &candidate) { return candidate.thread.id == threadId; });
    return found == loaded->end() ? nullptr : &*found;
}

MessagesInboxStore::Rows MessagesInboxStore::inbox(const std::optional<QString> &viewerId) const
{
    Rows ordered;
    for (const bool ai : {true, false}) {
        for (const InboxThread &candidate : rows()) {
            if (candidate.isOrvaneIntelligence() == ai && !isIncomingRequest(candidate, viewerId))
                ordered.push_back(candidate);
        }
    }
    return ordered;
}

MessagesInboxStore::Rows MessagesInboxStore::requests(const std::optional<QString> &viewerId) const
{
    Rows waiting;
    std::copy_if(rows().begin(), rows().end(), std::back_inserter(waiting),
                 [&](const InboxThread &candidate) { return isIncomingRequest(candidate, viewerId); });
    return waiting;
}

std::optional<InboxThread> MessagesInboxStore::thread(const QString &id) const
{
    for (const InboxThread &candidate : rows()) {
        if (candidate.thread.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::optional<InboxThread> MessagesInboxStore::threadWithUser(const QString &userId) const
{
    for (const InboxThread &candidate : rows()) {
        const MessageThread &thread = candidate.thread;
        if (thread.otherUser && thread.otherUser->id == userId && thread.relationshipState != QLatin1String("rejected"))
            return candidate;
    }
    return std::nullopt;
}

void MessagesInboxStore::apply(const MessageThread &thread)
{
    InboxThread *target = row(thread.id);
    if (!target)
        return;
    MessageThread &shown = target->thread;
    const bool gainsPerson = !shown.otherUser && thread.otherUser;
    if (shown.relationshipState == thread.relationshipState && shown.request == thread.request && !gainsPerson)
        return;
    shown.relationshipState = thread.relationshipState;
    shown.request = thread.request;
    if (thread.otherUser)
        shown.otherUser = thread.otherUser;
    Q_EMIT changed();
}

void MessagesInboxStore::clearUnread(const QString &threadId)
{
    InboxThread *target = row(threadId);
    if (!target)
        return;
    target->unreadCount = 0;
    std::optional<ChatMessage> &last = target->thread.lastMessage;
    if (last && !last->readAt)
        last->readAt = DMTimeFormat::stamp();
    Q_EMIT changed();
}
