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
        Cancelled,  // cancelled (the user, the screen going): back to what was on show before
        Superseded, // a newer load started meanwhile: it published nothing and changed nothing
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
    };
    enum class OnFailure {
        KeepShown,   // the value stays; the failure reaches the caller only, in the outcome
        ShowFailure, // the failure replaces it
    };

    WhileLoading whileLoading = WhileLoading::KeepShown;
    OnFailure onFailure = OnFailure::KeepShown;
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

    const Loadable<T> &state() const { return m_state; }
    // A load runs, the first one too.
    bool isRunning() const { return m_running; }
    // A load runs while a value stays on show.
    bool isRefreshing() const { return m_running && m_state.isLoaded(); }

    // Awaits `call` as the newest load. Never throws for the call's failure or cancellation.
    QCoro::Task<LoadOutcome> load(QCoro::Task<Answer> call)
    {
        const quint64 revision = begin();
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
        if (superseded || revision != m_revision) {
            LoadOutcome stale;
            co_return stale;
        }
        LoadOutcome outcome = finish(std::move(answer), failure, cancelled);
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

    // Forgets the value on show and makes every running load stale, publishing nothing: the
    // next load, which the caller starts at once, starts from nothing (another lesson asked
    // for: a cancel must not bring the last one back).
    void forget()
    {
        ++m_revision;
        m_running = false;
        m_hidden.reset();
        m_state = Loadable<T>::idle();
    }

private:
    quint64 begin()
    {
        const quint64 revision = ++m_revision;
        m_running = true;
        if (T *shown = m_state.value()) {
            if (m_policy.whileLoading == LoaderPolicy::WhileLoading::KeepShown) {
                if (!m_policy.quietRefresh)
                    m_publish();
                return revision;
            }
            m_hidden = std::move(*shown);
        }
        m_state = Loadable<T>::loading();
        m_publish();
        return revision;
    }

    LoadOutcome finish(std::optional<Answer> answer, const std::exception_ptr &failure, bool cancelled)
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
            changed = !shown;
            if (!shown)
                m_state = m_hidden ? Loadable<T>::loaded(std::move(*m_hidden)) : Loadable<T>::idle();
        } else {
            outcome.end = LoadOutcome::End::Failed;
            outcome.failure = orvaneMessage(failure);
            const bool keep = m_policy.onFailure == LoaderPolicy::OnFailure::KeepShown && (shown || m_hidden);
            changed = !(keep && shown);
            if (!keep)
                m_state = Loadable<T>::failed(outcome.failure);
            else if (!shown)
                m_state = Loadable<T>::loaded(std::move(*m_hidden));
        }
        m_hidden.reset();
        if (changed || !m_policy.quietRefresh)
            m_publish();
        return outcome;
    }

    std::function<void()> m_publish;
    LoaderPolicy m_policy;
    Adopt m_adopt;
    Loadable<T> m_state;
    std::optional<T> m_hidden; // what ShowLoading took off the screen, until the load ends
    quint64 m_revision = 0;
    bool m_running = false;
};
