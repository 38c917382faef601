/*
 * Keeps the viewer's inbox rows in a Loader that emits changed() on each publish and keeps rows on
 * show while loading and after a cancel. List fetches run in a RequestScope under one kind, so a
 * new fetch cancels the one still running. The poll's sleep runs under another kind, so stop()
 * cancels only the wait. Local edits (apply, clearUnread) bump m_rowChanges and cancel the fetch
 * under way, and fetch() loops to ask again when an edit caused its cancel. run() counts
 * generations so that stop() or a newer run() ends an older loop.
 */
#include "features/messages/MessagesInboxStore.h"

#include "app/SleepClock.h"
#include "features/messages/DMTimeFormat.h"
#include "features/messages/DMViewer.h"
#include "features/messages/MessagesAPI.h"
#include "support/AppBus.h"

#include <algorithm>
#include <iterator>

namespace {

// The list calls, each replacing the one still running; the poll's wait, which stop() ends.
const QString inboxFetchKind = QStringLiteral("threads");
const QString inboxPollKind = QStringLiteral("poll");

bool isIncomingRequest(const InboxThread &row, const std::optional<QString> &viewerId)
{
    return DMViewer::isIncomingRequest(row.thread.relationshipState, row.thread.request, viewerId);
}

} // namespace

MessagesInboxStore::MessagesInboxStore(QObject *parent)
    : MessagesInboxStore(SleepClock::monotonic(), parent)
{}

MessagesInboxStore::MessagesInboxStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_rows([this] { Q_EMIT changed(); },
             {.whileLoading = LoaderPolicy::WhileLoading::KeepState, .onCancel = LoaderPolicy::OnCancel::KeepState})
{
    connect(&AppBus::instance(), &AppBus::signedOut, this, &MessagesInboxStore::stop);
}

MessagesInboxStore::~MessagesInboxStore() = default;

QCoro::Task<void> MessagesInboxStore::load()
{
    // Shows "loading" only when no rows are loaded; loaded rows stay on show during the fetch.
    if (!m_rows.state().isLoaded())
        m_rows.forget(LoaderPolicy::Forget::ShowLoading);
    co_await fetch();
}

QCoro::Task<void> MessagesInboxStore::fetch()
{
    // A list ended by a change of a row here is asked for again, so whoever waits for this fetch
    // (the reload after a message request went out) still gets a list read after the change.
    for (;;) {
        // Snapshot of the edit counter. A cancel caused by a newer fetch leaves it unchanged, so
        // this fetch returns and the newer one lands instead.
        const quint64 changes = m_rowChanges;
        QCoro::Task<Rows> call = m_requests.run(inboxFetchKind, &MessagesAPI::threads);
        const LoadOutcome outcome = co_await m_rows.load(std::move(call));
        // For example, changes is 3, then clearUnread bumps the counter to 4 and cancels: end is
        // Cancelled and 3 differs from 4, so the list is asked for again.
        if (outcome.end != LoadOutcome::End::Cancelled || changes == m_rowChanges)
            co_return;
    }
}

void MessagesInboxStore::endEarlierFetch()
{
    // The service read the list on its way before this change, which it would undo until the
    // next poll: an answered request back among the requests, a read row unread again.
    ++m_rowChanges;
    // Bumped before the cancel, so the counter has already moved whenever the cancelled fetch
    // compares it.
    m_requests.cancel(inboxFetchKind);
}

QCoro::Task<void> MessagesInboxStore::run()
{
    // A second run() ends the first: stop() moves the generation on and cancels its wait.
    if (m_running)
        stop();
    // This loop's generation; any stop() or newer run() increments m_runGeneration, which ends
    // this loop at its next check.
    const quint64 generation = ++m_runGeneration;
    m_running = true;
    co_await load();
    while (generation == m_runGeneration) {
        try {
            const std::chrono::milliseconds interval = pollInterval;
            // The sleep runs in the request scope under the poll kind, so stop() cancels it and
            // the OperationCancelled ends the loop.
            co_await m_requests.run(inboxPollKind, &SleepClock::sleep, &m_clock, interval);
        } catch (const OperationCancelled &) {
            break;
        }
        // A stop() that came too late to cancel the sleep still ends the loop here, before another
        // fetch goes out.
        if (generation != m_runGeneration)
            break;
        co_await fetch();
    }
    // Only the newest run clears m_running; a run that a newer one replaced leaves the flag to it.
    if (generation == m_runGeneration)
        m_running = false;
}

void MessagesInboxStore::stop()
{
    ++m_runGeneration;
    m_running = false;
    m_requests.cancel(inboxPollKind);
}

const MessagesInboxStore::Rows &MessagesInboxStore::rows() const
{
    // A shared empty list stands in while nothing is loaded, so callers can iterate without a null
    // check.
    static const Rows none;
    const Rows *loaded = m_rows.state().value();
    return loaded ? *loaded : none;
}

const InboxThread *MessagesInboxStore::row(const QString &threadId) const
{
    const auto found = std::find_if(rows().begin(), rows().end(),
                                    [&](const InboxThread &candidate) { return candidate.thread.id == threadId; });
    return found == rows().end() ? nullptr : &*found;
}

MessagesInboxStore::Rows MessagesInboxStore::inbox(const std::optional<QString> &viewerId) const
{
    Rows ordered;
    // Two passes over the rows, AI rows first and then the rest, each pass keeping the service's
    // order; incoming requests are left to requests().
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
    if (const InboxThread *found = row(id))
        return *found;
    return std::nullopt;
}

std::optional<InboxThread> MessagesInboxStore::threadWithUser(const QString &userId) const
{
    for (const InboxThread &candidate : rows()) {
        const MessageThread &thread = candidate.thread;
        // The first row in service order with this person that is not "rejected" wins; a row
        // without an other user never matches.
        if (thread.otherUser && thread.otherUser->id == userId && thread.relationshipState != QLatin1String("rejected"))
            return candidate;
    }
    return std::nullopt;
}

void MessagesInboxStore::apply(const MessageThread &thread)
{
    const InboxThread *target = row(thread.id);
    if (!target)
        return;
    const MessageThread &shown = target->thread;
    const bool gainsPerson = !shown.otherUser && thread.otherUser;
    // Nothing the inbox takes over has changed: no edit, no changed() and the running fetch is
    // left alone. A missing person counts only when the thread brings one, since otherUser is only
    // ever filled in here.
    if (shown.relationshipState == thread.relationshipState && shown.request == thread.request && !gainsPerson)
        return;
    m_rows.edit([&](Rows &rows) {
        for (InboxThread &candidate : rows) {
            if (candidate.thread.id != thread.id)
                continue;
            candidate.thread.relationshipState = thread.relationshipState;
            candidate.thread.request = thread.request;
            if (thread.otherUser)
                candidate.thread.otherUser = thread.otherUser;
            return;
        }
    });
    // The running fetch read the list before this edit and would undo it, so it ends and the list
    // is asked for anew.
    endEarlierFetch();
}

void MessagesInboxStore::clearUnread(const QString &threadId)
{
    // An unknown thread leaves the rows and the running fetch alone.
    if (!row(threadId))
        return;
    m_rows.edit([&](Rows &rows) {
        for (InboxThread &candidate : rows) {
            if (candidate.thread.id != threadId)
                continue;
            candidate.unreadCount = 0;
            std::optional<ChatMessage> &last = candidate.thread.lastMessage;
            // readAt is set only when absent, so an earlier read time stays.
            if (last && !last->readAt)
                last->readAt = DMTimeFormat::stamp();
            return;
        }
    });
    endEarlierFetch();
}

QCoro::Task<std::optional<DMProfile>> MessagesInboxStore::person(QString userId)
{
    // Looked up side by side with the list's calls, never replacing one.
    const QString unkeyed;
    std::optional<DMProfile> found;
    try {
        DMProfile profile = co_await m_requests.run(unkeyed, &MessagesAPI::profile, userId);
        found.emplace(std::move(profile));
    } catch (const std::exception &) {
        // Whatever kept the service from answering, there is nobody to write to.
    }
    co_return found;
}
