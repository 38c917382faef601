/*
 * Keeps the sheet's people list in a Loader, which emits `changed` on each state change, and runs
 * every request through a RequestScope. Searches wait on the SleepClock and are called off through
 * the function the clock hands back. A send sets m_sending, clears the old error and emits. It
 * then awaits the request and then onSent, and emits again with the outcome.
 */
#include "features/messages/DMNewMessageStore.h"

#include "app/SleepClock.h"
#include "network/OrvaneAPI/Community.h"
#include "network/OrvaneAPI/Messages.h"
#include "support/ErrorText.h"

namespace {

// A search goes out without its surrounding spaces and tabs; nothing left means no search.
std::optional<QString> newMessageSearchTerm(const QString &query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    // Only spaces and tabs are stripped, so " \tAnna\n" becomes "Anna\n".
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(query.at(start)))
        ++start;
    while (end > start && blank(query.at(end - 1)))
        --end;
    if (start == end)
        return std::nullopt;
    return query.mid(start, end - start);
}

} // namespace

DMNewMessageStore::DMNewMessageStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_people([this] { Q_EMIT changed(); },
               {.onFailure = LoaderPolicy::OnFailure::ShowFailure, .onCancel = LoaderPolicy::OnCancel::KeepState})
{}

DMNewMessageStore::~DMNewMessageStore()
{
    cancelSearch();
}

QCoro::Task<void> DMNewMessageStore::loadPeople(QString search)
{
    const std::optional<QString> term = newMessageSearchTerm(search);
    // Unkeyed: every search runs to its answer; the loader shows only the newest one's.
    const QString unkeyed;
    QCoro::Task<People> call = m_requests.run(unkeyed, &OrvaneAPI::people, term);
    co_await m_people.load(std::move(call));
}

void DMNewMessageStore::scheduleSearch(QString search)
{
    cancelSearch();
    m_callOffSearch = m_clock.schedule(searchDelay, [this, search] {
        // The handle is cleared before loading because it is spent once the wait has ended.
        m_callOffSearch = nullptr;
        loadPeople(search);
    });
}

void DMNewMessageStore::cancelSearch()
{
    if (m_callOffSearch)
        std::exchange(m_callOffSearch, nullptr)();
}

QCoro::Task<bool> DMNewMessageStore::send(QString recipientId, QString body, OnSent onSent)
{
    if (m_sending)
        co_return false;
    m_sending = true;
    m_sendError.reset();
    Q_EMIT changed();
    const QString unkeyed;
    std::optional<QString> failure;
    try {
        co_await m_requests.run(unkeyed, &OrvaneAPI::createMessageRequest, recipientId, body);
    } catch (const std::exception &error) {
        failure = orvaneMessage(error);
    }
    // onSent runs only after a request that succeeded, and m_sending stays true through it, so the
    // sheet stays locked until onSent ends.
    if (!failure && onSent) {
        QCoro::Task<void> after = onSent(recipientId);
        co_await after;
    }
    m_sending = false;
    m_sendError = failure;
    Q_EMIT changed();
    co_return !failure;
}
