#pragma once

#include "network/CancelToken.h"
#include "support/ErrorText.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Rules for every coroutine of the client (QCoro 0.8 with g++ 12):
// - A co_await stands alone: `auto x = co_await f(a, b);` or `co_await f(a, b);`, with named
//   arguments. A co_await inside a condition, or a temporary (a lambda, a braced awaiter, a
//   converted argument) inside a co_await expression, is leaked or destroyed twice by g++ 12.
// - co_return only a local or a fresh value: QCoro moves from any lvalue it is given, so
//   `co_return m_items[key];` empties the member.
// - Never await a QObject that may be deleted meanwhile; see ReplyFinished.

// Thrown into a coroutine whose owner is gone. It is deliberately not a std::exception:
// store code that catches std::exception to show a failure never catches it, so the
// coroutine unwinds without touching its owner.
struct OwnerGone
{};

// Thrown into a call that a newer call of the same kind replaced. Not a std::exception either,
// for the same reason: the store shows the newer call's outcome, and the replaced call must reach
// none of its handling (a list reload would otherwise show "cancelled" over the load it started).
// A Loader (network/Loader.h) ends a load whose call was replaced so as stale, publishing nothing.
struct Superseded
{};

template<class T> class EventStream;

// The requests of one owner (a store). Every store keeps one, declared as its last member so
// it goes first when the store is destroyed, and starts all of its service calls, and reads
// all of its streams, through it. A list load, and an answer read as it arrives:
//
//     const QString kind = QStringLiteral("list");
//     auto courses = co_await m_requests.run(kind, &CoursesAPI::list);
//
//     m_answer = OrvaneAPI::streamAssistant(...);
//     const QString kind = QStringLiteral("answer");
//     while (true) {
//         std::optional<AssistantStreamUpdate> update = co_await m_requests.next(kind, m_answer);
//         if (!update)
//             break; // the answer is complete
//         ...
//     }
//
// How a call ends, and what the store's code sees:
// - It succeeds or fails: its result, or its error (APIError, TransferError, ...).
// - The scope is destroyed (the store goes): every request in flight is aborted and the waiting
//   coroutines resume with OwnerGone, which they must not catch (never `catch (...)` in a
//   store). A stream read ends the same way, and the stream is closed.
// - run() or next() with a kind replaces the call of that kind still running (the next load of
//   a list supersedes the last): the older call is aborted and ends with Superseded, which the
//   store does not catch either; only the newer call's outcome is shown. It is resumed from the
//   event loop, never from inside the newer call's start.
// - cancel() of its kind (the user's cancel): it ends with OperationCancelled, a std::exception
//   the store may show as it likes, resumed from the event loop after cancel() has returned.
// A call ends as above even if its work finished regardless of the cancel.
//
// The callable and its arguments are copied into the call, so no capturing lambda has to
// appear inside a co_await expression. A stream has one reader: reading a stream with a kind
// while another read of that kind waits supersedes that read and closes the stream.
class RequestScope
{
public:
    RequestScope() = default;
    ~RequestScope();
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    template<class F, class... Args> auto run(QString kind, F call, Args... args) -> std::invoke_result_t<F, Args...>
    {
        using Task = std::invoke_result_t<F, Args...>;
        using T = typename Task::value_type;
        const std::shared_ptr<bool> alive = m_alive;
        const Call current = begin(kind);
        Task task = current.token.start([&] { return std::invoke(call, args...); });
        std::exception_ptr failure;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                result.emplace(co_await task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (current.token.isCancelled() && *alive) {
            // Cancelling aborts the call's reply, and Qt ends the reply at once, inside the code
            // that cancelled: the owner hears of the end from the event loop. A going owner's
            // calls unwind at once instead, touching nothing of it; deferred, they could be left
            // suspended by a process that ends without another turn of its event loop.
            ResumeFromEventLoop later;
            co_await later;
            if (!failure)
                failure = std::make_exception_ptr(OperationCancelled());
        }
        // Whatever the call ended with, a dead owner is never resumed into.
        if (!*alive)
            throw OwnerGone{};
        if (*current.superseded)
            throw Superseded{};
        finish(kind, current.token);
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<T>)
            co_return std::move(*result);
    }

    // The next value of `stream` (nullopt at its end), read as a call of this scope: the read
    // ends as the calls of run() do. Only the read's start looks at `stream`; a store that
    // replaces its stream starts the read of the new one with the same kind in the same step,
    // so the read of the old one ends superseded rather than cancelled.
    template<class T> QCoro::Task<std::optional<T>> next(QString kind, EventStream<T> &stream)
    {
        return run(std::move(kind), &readNext<T>, &stream);
    }

    // Aborts the running call of `kind`, if any.
    void cancel(const QString &kind);
    void cancelAll();
    bool isRunning(const QString &kind) const;

private:
    // Resumes the awaiting coroutine from the event loop (at once when there is none).
    struct ResumeFromEventLoop
    {
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle) const;
        void await_resume() const noexcept {}
    };

    struct Call
    {
        CancelToken token;
        std::shared_ptr<bool> superseded;
    };

    template<class T> static QCoro::Task<std::optional<T>> readNext(EventStream<T> *stream)
    {
        // Takes the scope's token, current while the call starts, and lets go of `stream`
        // before its first suspension.
        return stream->next();
    }

    Call begin(const QString &kind);
    void finish(const QString &kind, const CancelToken &token);

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::map<QString, Call> m_byKind;
    std::vector<CancelToken> m_unkeyed;
};
