#pragma once

#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

// Runs the event loop until `task` ends and returns its result or rethrows its exception.
// (QCoro's own waitFor never returns when the task throws.)
namespace detail {

template<class T>
QCoro::Task<void> drive(QCoro::Task<T> task, QEventLoop &loop, bool &done, std::exception_ptr &error,
                        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> &result)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            result.emplace(true);
        } else {
            result.emplace(co_await task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

template<class T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto driver = detail::drive(std::move(task), loop, done, error, result);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
