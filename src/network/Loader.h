#pragma once

#include "network/RequestScope.h"
#include "support/ErrorText.h"
#include "support/Loadable.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// How one load of a Loader ended, as its caller sees it.
struct LoadOutcome
{
    enum class End {
        Loaded,     // its answer is on show
        Failed,     // it failed; `failure` says why, also when the value on show stayed
        Cancelled,  // cancelled (the user, the screen going): as the policy's onCancel says
        Superseded, // a newer load started meanwhile, or the key it was for no longer holds: it
                    // published nothing and changed nothing
    };

    End end = End::Superseded;
    QString failure;

    bool loaded() const { return end == End::Loaded; }
    bool superseded() const { return end == End::Superseded; }
};

// What a Loader shows while a load runs and after one fails, when a value is on show.
struct LoaderPolicy
{
    enum class WhileLoading {
        KeepShown,   // the value stays, and the load is a refresh (isRefreshing())
        ShowLoading, // "loading" in its place; a cancelled load brings it back
        KeepState,   // whatever is on show stays, a failure too, and the start publishes nothing
                     // (a poll that shows nothing of itself until its outcome)
    };
    enum class OnFailure {
        KeepShown,   // the value stays; the failure reaches the caller only, in the outcome
        ShowFailure, // the failure replaces it
    };

    enum class OnCancel {
        ShowBefore, // back to what was on show before the load (nothing, for a first load)
        KeepState,  // the state stays as the cancel found it: a "loading" stays until the next load
    };
    // What forget() leaves on show.
    enum class Forget {
        Idle,        // nothing, published by the load the caller starts at once
        ShowLoading, // "loading", published at once (a filter or a tab switched before its load starts)
    };

    WhileLoading whileLoading = WhileLoading::KeepShown;
    OnFailure onFailure = OnFailure::KeepShown;
    OnCancel onCancel = OnCancel::ShowBefore;
    // For screens that show no refresh under way: a refresh over a value on show publishes only
    // a new value, so its start and an end that keeps the value on show publish nothing.
    bool quietRefresh = false;
};

// One thing a store loads, and the routine every store loads it with: the Loadable<T> it
// publishes and whether a load runs. Loads may overlap (a timed reload, a retry, a sync's
// reload): each new load makes the ones still running stale, and a stale load, whatever it ends
// with, publishes nothing. Only the newest load's outcome is applied, as the policy says; a
// cancelled load goes back to what was on show before it (nothing, for a first load).
//
// The store keeps the loader as a member declared before its RequestScope (which stays last),
// starts each load's calls through that scope, and hands the call's task to load():
//
//     Loader<std::vector<Course>> m_list{[this] { Q_EMIT changed(); }};
//     ...
//     QCoro::Task<std::vector<Course>> call = m_requests.run(kind, &OrvaneAPI::courses);
//     const LoadOutcome outcome = co_await m_list.load(std::move(call));
//
// A task of the store's scope ends with OwnerGone when the store goes; load() lets that pass
// and touches nothing then. Superseded, from a newer call of the same kind, ends the load as
// stale. `Answer` is what the call brings back when it is not the value itself; `adopt` turns
// the newest answer into the value, and is the place for what must be ready before the value
// shows (derived state, a registry the screen reads).
//
// A load asked for one filter, tab, search or thread is still wanted only while the store still
// shows that one: keyedBy() names it, and an answer that ends under another key is stale, even
// when no newer load has started yet (the student is still typing). A switch of the key that
// must not show the old value meanwhile is forget(Forget::ShowLoading) followed by the load:
//
//     m_list.keyedBy([this] { return rawValue(m_filter); });
//     ...
//     m_filter = filter;
//     m_list.forget(LoaderPolicy::Forget::ShowLoading);
//     load();
//
// A change the store makes to the value on show (an optimistic step, the service's confirmation)
// goes through edit(), and an action that must not apply over a newer list checks generation().
template<class T, class Answer = T> class Loader
{
public:
    using Adopt = std::function<T(Answer)>;

    // `publish` runs after every change of state() or isRunning() (the store's `changed`).
    explicit Loader(std::function<void()> publish, LoaderPolicy policy = {}, Adopt adopt = {})
        : m_publish(std::move(publish))
        , m_policy(policy)
        , m_adopt(std::move(adopt))
    {
        if constexpr (std::is_same_v<T, Answer>) {
            if (!m_adopt)
                m_adopt = [](Answer answer) { return answer; };
        }
    }
    Loader(const Loader &) = delete;
    Loader &operator=(const Loader &) = delete;

    // Ties every later load to `key`, read when a load starts and again when it ends: a load
    // whose key changed meanwhile ends as Superseded.
    Loader &keyedBy(std::function<QString()> key)
    {
        m_key = std::move(key);
        return *this;
    }

    const Loadable<T> &state() const { return m_state; }
    // Moves on with every load that starts and every forget(): an action started under one
    // generation that ends under another finds the value it changed replaced by a newer load.
    quint64 generation() const { return m_revision; }
    // A load runs, the first one too.
    bool isRunning() const { return m_running; }
    // A load runs while a value stays on show.
    bool isRefreshing() const { return m_running && m_state.isLoaded(); }

    // Awaits `call` as the newest load. Never throws for the call's failure or cancellation.
    QCoro::Task<LoadOutcome> load(QCoro::Task<Answer> call) { return load(std::move(call), m_policy); }

    // The same, with this load's own policy (a silent refetch beside the visible loads).
    QCoro::Task<LoadOutcome> load(QCoro::Task<Answer> call, LoaderPolicy policy)
    {
        const QString key = m_key ? m_key() : QString();
        const quint64 revision = begin(policy);
        const bool quiet = policy.quietRefresh;
        std::optional<Answer> answer;
        std::exception_ptr failure;
        bool cancelled = false;
        bool superseded = false;
        try {
            Answer value = co_await call;
            answer.emplace(std::move(value));
        } catch (const OperationCancelled &) {
            cancelled = true;
        } catch (const Superseded &) {
            superseded = true;
        } catch (const std::exception &) {
            failure = std::current_exception();
        }
        if (superseded || revision != m_revision || (m_key && m_key() != key)) {
            // A load of a key no longer shown leaves the store as it is now; a newer load, if
            // one started, says what shows.
            if (revision == m_revision) {
                // No newer load runs: only the refresh's end is told.
                const bool wasRefreshing = isRefreshing();
                m_running = false;
                m_hidden.reset(); // the value of the old key: no later cancel brings it back
                if (wasRefreshing && !quiet)
                    m_publish();
            }
            LoadOutcome stale;
            co_return stale;
        }
        LoadOutcome outcome = finish(std::move(answer), failure, cancelled, policy);
        co_return outcome;
    }

    // Shows `value` at once (a poll that brought the thing anew). A load still running goes on
    // and applies its own outcome when it ends.
    void show(T value)
    {
        m_hidden.reset();
        m_state = Loadable<T>::loaded(std::move(value));
        m_publish();
    }

    // Changes the value on show in place and publishes; false, and nothing called, when no
    // value is on show. A running load goes on and applies its own outcome when it ends.
    template<class Change> bool edit(Change change)
    {
        T *shown = m_state.value();
        if (!shown)
            return false;
        change(*shown);
        m_publish();
        return true;
    }

    // Forgets the value on show and makes every running load stale: the next load, which the
    // caller starts at once, starts from nothing (another lesson asked for: a cancel must not
    // bring the last one back). With Forget::Idle nothing is published until that load starts.
    void forget(LoaderPolicy::Forget then = LoaderPolicy::Forget::Idle)
    {
        ++m_revision;
        m_running = false;
        m_hidden.reset();
        if (then == LoaderPolicy::Forget::ShowLoading) {
            m_state = Loadable<T>::loading();
            m_publish();
        } else {
            m_state = Loadable<T>::idle();
        }
    }

private:
    quint64 begin(const LoaderPolicy &policy)
    {
        const quint64 revision = ++m_revision;
        m_running = true;
        if (policy.whileLoading == LoaderPolicy::WhileLoading::KeepState)
            return revision;
        if (T *shown = m_state.value()) {
            if (policy.whileLoading == LoaderPolicy::WhileLoading::KeepShown) {
                if (!policy.quietRefresh)
                    m_publish();
                return revision;
            }
            m_hidden = std::move(*shown);
        }
        m_state = Loadable<T>::loading();
        m_publish();
        return revision;
    }

    LoadOutcome finish(std::optional<Answer> answer, const std::exception_ptr &failure, bool cancelled,
                       const LoaderPolicy &policy)
    {
        m_running = false;
        LoadOutcome outcome;
        const bool shown = m_state.isLoaded();
        bool changed = true;
        if (answer) {
            outcome.end = LoadOutcome::End::Loaded;
            T value = m_adopt(std::move(*answer));
            m_state = Loadable<T>::loaded(std::move(value));
        } else if (cancelled) {
            outcome.end = LoadOutcome::End::Cancelled;
            const bool restore = !shown && policy.onCancel == LoaderPolicy::OnCancel::ShowBefore;
            changed = restore;
            if (restore)
                m_state = m_hidden ? Loadable<T>::loaded(std::move(*m_hidden)) : Loadable<T>::idle();
        } else {
            outcome.end = LoadOutcome::End::Failed;
            outcome.failure = orvaneMessage(failure);
            const bool keep = policy.onFailure == LoaderPolicy::OnFailure::KeepShown && (shown || m_hidden);
            changed = !(keep && shown);
            if (!keep)
                m_state = Loadable<T>::failed(outcome.failure);
            else if (!shown)
                m_state = Loadable<T>::loaded(std::move(*m_hidden));
        }
        m_hidden.reset();
        if (changed || !policy.quietRefresh)
            m_publish();
        return outcome;
    }

    std::function<void()> m_publish;
    LoaderPolicy m_policy;
    Adopt m_adopt;
    std::function<QString()> m_key;
    Loadable<T> m_state;
    std::optional<T> m_hidden; // what ShowLoading took off the screen, until the load ends
    quint64 m_revision = 0;
    bool m_running = false;
};
