#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace BackgroundDetail {

template<class R, class F> QFuture<R> start(F work)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    // std::function needs a copyable callable, so the work travels inside a shared pointer.
    auto held = std::make_shared<F>(std::move(work));
    std::function<void()> job = [promise, held] {
        try {
            if constexpr (std::is_void_v<R>)
                (*held)();
            else
                promise->addResult((*held)());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    QThreadPool::globalInstance()->start(std::move(job));
    return future;
}

} // namespace BackgroundDetail

// Runs `work` on the global thread pool and resumes the caller on its own thread with the
// result, or with the exception the work threw. The work must touch only what it owns: it runs
// while the caller's thread goes on, and it runs to its end even if nobody awaits it any more.
// An owner that may go meanwhile awaits this through its RequestScope, which drops the result.
//
// Takes a plain callable, never a coroutine; g++ 12 wants it built outside the co_await:
//     const auto convert = [data] { return encode(data); };
//     auto jpeg = co_await inBackground(convert);
template<class F, class R = std::invoke_result_t<F &>> QCoro::Task<R> inBackground(F work)
{
    QFuture<R> future = BackgroundDetail::start<R>(std::move(work));
    if constexpr (std::is_void_v<R>) {
        co_await future;
    } else {
        R result = co_await future;
        co_return result;
    }
}
