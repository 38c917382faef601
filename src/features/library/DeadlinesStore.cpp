#include "features/library/DeadlinesStore.h"

#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "features/library/DeadlinesAPI.h"
#include "features/library/LibraryListPolicy.h"
#include "support/ErrorText.h"
#include "support/OrvaneDate.h"

#include <algorithm>
#include <utility>

namespace {

// The filter's load and the screen's loads: a newer one replaces the one still running.
const QString loadTask = QStringLiteral("loadTask");
const QString openState = QStringLiteral("open");
const QString completedState = QStringLiteral("completed");

} // namespace

QString DeadlinesStore::rawValue(Filter filter)
{
    switch (filter) {
    case Filter::Open:
        return openState;
    case Filter::Completed:
        return completedState;
    case Filter::All:
        break;
    }
    return QStringLiteral("all");
}

std::optional<DeadlinesStore::Filter> DeadlinesStore::filterFrom(const QString &raw)
{
    for (Filter filter : allFilters) {
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

DeadlinesStore::DeadlinesStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_list([this] { Q_EMIT changed(); }, libraryListPolicy())
{
    m_list.keyedBy([this] { return rawValue(m_filter); });
}

DeadlinesStore::~DeadlinesStore() = default;

QCoro::Task<void> DeadlinesStore::load()
{
    co_await perform();
}

void DeadlinesStore::select(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    // The old filter's list goes at once.
    m_list.forget(LoaderPolicy::Forget::ShowLoading);
    perform();
}

void DeadlinesStore::cancelLoad()
{
    m_requests.cancel(loadTask);
}

QCoro::Task<void> DeadlinesStore::perform()
{
    const std::optional<QString> personalState = rawValue(m_filter);
    QCoro::Task<List> call = m_requests.run(loadTask, &DeadlinesAPI::deadlines, personalState);
    co_await m_list.load(std::move(call));
}

QCoro::Task<void> DeadlinesStore::update(Deadline deadline, QString personalState, QPointer<ShellStore> shell)
{
    const List *shown = m_list.state().value();
    if (!shown)
        co_return;
    const List snapshot = *shown;
    const QString id = deadline.id;
    // Checked and filled in one step, before anything is sent.
    if (m_updatingIDs.contains(id))
        co_return;
    m_updatingIDs.insert(id);
    const quint64 generation = m_list.generation();

    const Deadline optimistic = withState(personalState, std::move(deadline), m_clock.now());
    apply(optimistic, snapshot);

    // Changes are not keyed: changes of different deadlines run side by side.
    const QString unkeyed;
    try {
        const Deadline answer = co_await m_requests.run(unkeyed, &DeadlinesAPI::setDeadlineState, id, personalState);
        if (const List *current = m_list.state().value(); current && generation == m_list.generation()) {
            // Only the state the service answered is taken over; the text follows the state asked for.
            apply(withState(answer.personalState, optimistic, m_clock.now()), *current);
            if (ShellStore *badges = shell.data()) {
                badges->toasts().show(personalState == completedState ? QStringLiteral("已标记为完成")
                                                                      : QStringLiteral("已恢复为待办"));
                // Started, not awaited: the change is done whatever the badges do.
                badges->refreshBadges();
            }
        }
    } catch (const std::exception &error) {
        // A cancellation included; after a newer load the list on show is the service's own.
        // Only this deadline goes back: a change of another row that ended meanwhile stays.
        if (generation == m_list.generation()) {
            m_list.edit([&](List &list) { list = restored(id, snapshot, std::move(list)); });
            if (ShellStore *toasts = shell.data())
                toasts->toasts().show(orvaneMessage(error));
        }
    }
    m_updatingIDs.remove(id);
    Q_EMIT changed();
}

Deadline DeadlinesStore::withState(const QString &personalState, Deadline deadline, const QDateTime &now)
{
    deadline.personalState = personalState;
    const std::optional<QDateTime> due =
        deadline.dueAt && !deadline.dueAt->isEmpty() ? OrvaneDate::parse(deadline.dueAt) : std::nullopt;
    deadline.isOverdue = personalState == openState && due && *due < now;
    return deadline;
}

DeadlinesStore::List DeadlinesStore::restored(const QString &id, const List &before, List list)
{
    const auto withId = [&id](const Deadline &each) { return each.id == id; };
    const auto was = std::find_if(before.begin(), before.end(), withId);
    const auto shown = std::find_if(list.begin(), list.end(), withId);
    if (was == before.end()) {
        if (shown != list.end())
            list.erase(shown);
    } else if (shown != list.end()) {
        *shown = *was;
    } else {
        // Before the first row that followed it then and is still on show, else last.
        auto at = list.end();
        for (auto next = std::next(was); next != before.end() && at == list.end(); ++next)
            at = std::find_if(list.begin(), list.end(), [&](const Deadline &each) { return each.id == next->id; });
        list.insert(at, *was);
    }
    return list;
}

bool DeadlinesStore::belongs(const Deadline &deadline) const
{
    return m_filter == Filter::All || deadline.personalState == rawValue(m_filter);
}

void DeadlinesStore::apply(const Deadline &deadline, List list)
{
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Deadline &each) { return each.id == deadline.id; });
    const bool inFilter = belongs(deadline);
    if (found != list.end()) {
        if (inFilter)
            *found = deadline;
        else
            list.erase(found);
    } else if (inFilter) {
        list.push_back(deadline);
    }
    m_list.show(std::move(list));
}
