#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QString>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>

// How long await() lets a coroutine run before it calls it hung: long enough for a starved CI
// machine to finish any single call of the tests, short enough to fail well before CTest's
// timeout, with the place that waited rather than a bare "Timeout".
inline constexpr std::chrono::milliseconds awaitLimit{20000};

namespace detail {

// Runs the event loop until `task` ends and returns its result or rethrows its exception.
// (QCoro's own waitFor never returns when the task throws.)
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

// A coroutine that never ends still refers to this frame's locals, so the test cannot go on:
// it is reported as a failure at the awaiting line and the run ends here.
[[noreturn]] inline void reportHung(std::chrono::milliseconds limit, const std::source_location &where)
{
    const QByteArray message = "await() in " + QByteArray(where.function_name()) +
                               ": the coroutine did not finish within " + QByteArray::number(qint64(limit.count())) +
                               " ms";
    QTest::qFail(message.constData(), where.file_name(), int(where.line()));
    qFatal("%s (%s:%u)", message.constData(), where.file_name(), unsigned(where.line()));
}

} // namespace detail

template<class T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit,
        const std::source_location &where = std::source_location::current())
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto driver = detail::drive(std::move(task), loop, done, error, result);
    if (!done) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(limit);
        loop.exec();
        if (!done)
            detail::reportHung(limit, where);
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

template<class T> T await(QCoro::Task<T> task, const std::source_location &where = std::source_location::current())
{
    return await(std::move(task), awaitLimit, where);
}

// A task started as the screens start theirs, without waiting for it, with a flag that says it
// has ended.
struct Launched
{
    std::shared_ptr<bool> ended = std::make_shared<bool>(false);
    bool done() const { return *ended; }
};

namespace detail {
inline QCoro::Task<void> watch(QCoro::Task<void> task, std::shared_ptr<bool> ended)
{
    co_await task;
    *ended = true;
}
} // namespace detail

inline Launched launch(QCoro::Task<void> task)
{
    Launched launched;
    detail::watch(std::move(task), launched.ended);
    return launched;
}
