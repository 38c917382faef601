#pragma once

#include "network/CancelToken.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <map>
#include <optional>
#include <memory>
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

// The requests of one owner (a store). Every store keeps one, declared as its last member so
// it goes first when the store is destroyed, and starts all of its service calls through it:
//
//     auto courses = co_await m_requests.run(u"list", &CoursesAPI::list);
//
// - Destroying the scope aborts every request in flight; the waiting coroutines resume with
//   OwnerGone and must not catch it (never `catch (...)` in a store).
// - run() with a kind aborts the previous call of the same kind, which then ends with
//   OperationCancelled: the next load of a list supersedes the last one.
// - The callable and its arguments are copied into the call, so no capturing lambda has to
//   appear inside a co_await expression.
class RequestScope
{
public:
    RequestScope() = default;
    ~RequestScope();
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    template<class F, class... Args>
    auto run(QString kind, F call, Args... args) -> std::invoke_result_t<F, Args...>
    {
        using Task = std::invoke_result_t<F, Args...>;
        using T = typename Task::value_type;
        const std::shared_ptr<bool> alive = m_alive;
        const CancelToken token = begin(kind);
        Task task = token.start([&] { return std::invoke(call, args...); });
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
        // Whatever the call ended with, a dead owner is never resumed into.
        if (!*alive)
            throw OwnerGone{};
        finish(kind, token);
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<T>)
            co_return std::move(*result);
    }

    // Aborts the running call of `kind`, if any.
    void cancel(const QString &kind);
    void cancelAll();
    bool isRunning(const QString &kind) const;

private:
    CancelToken begin(const QString &kind);
    void finish(const QString &kind, const CancelToken &token);

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::map<QString, CancelToken> m_byKind;
    std::vector<CancelToken> m_unkeyed;
};
