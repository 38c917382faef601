#pragma once

#include "network/CancelToken.h"
#include "support/ErrorText.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The buffer between the coroutine that produces a stream's values and the code that reads
// them. It has no limit: a reader that falls behind lets values pile up until the stream ends.
// Readers are always resumed from the event loop, never from inside push(), finish() or
// close(), so neither side runs the other's code in the middle of its own.
template<class T> class StreamChannel : public std::enable_shared_from_this<StreamChannel<T>>
{
public:
    // --- producer side

    // True once the reader has let go; the producer then stops at its next step.
    bool isClosed() const { return m_closed; }
    void push(T value)
    {
        if (m_closed || m_ended)
            return;
        m_items.push_back(std::move(value));
        wakeReaders();
    }
    // Ends the stream after the values already pushed; `error` null is a normal end.
    void finish(std::exception_ptr error)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_error = std::move(error);
        m_onClose = nullptr;
        wakeReaders();
    }
    // What closing the stream must stop (the transfer, an inner stream); replaces the last one.
    void setOnClose(std::function<void()> action)
    {
        if (!m_closed && !m_ended)
            m_onClose = std::move(action);
    }

    // --- reader side

    // Drops what is buffered, wakes waiting readers (they end cancelled) and stops the producer.
    void close()
    {
        if (m_closed)
            return;
        const auto self = this->shared_from_this(); // the producer may drop its reference meanwhile
        m_closed = true;
        m_items.clear();
        wakeReaders();
        // Last: stopping the transfer may run the producer to its end right here.
        if (const auto action = std::exchange(m_onClose, nullptr))
            action();
    }

    bool isReadable() const { return m_closed || m_ended || !m_items.empty(); }

    // The next value, nullopt at the end; throws the error the stream ended with (once), or
    // OperationCancelled when the stream was closed.
    std::optional<T> take()
    {
        if (m_closed)
            throw OperationCancelled();
        if (!m_items.empty()) {
            std::optional<T> value(std::move(m_items.front()));
            m_items.pop_front();
            return value;
        }
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
        return std::nullopt;
    }

    struct Readable
    {
        StreamChannel *channel;
        bool await_ready() const { return channel->isReadable(); }
        void await_suspend(std::coroutine_handle<> handle) { channel->m_waiters.push_back(handle); }
        void await_resume() const {}
    };

private:
    void wakeReaders()
    {
        if (m_waiters.empty() || m_wakeQueued || !QCoreApplication::instance())
            return;
        m_wakeQueued = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = this->shared_from_this()] {
                self->m_wakeQueued = false;
                for (const auto handle : std::exchange(self->m_waiters, {}))
                    handle.resume();
            },
            Qt::QueuedConnection);
    }

    std::deque<T> m_items;
    std::exception_ptr m_error;
    bool m_ended = false;
    bool m_closed = false;
    bool m_wakeQueued = false;
    std::vector<std::coroutine_handle<>> m_waiters;
    std::function<void()> m_onClose;
};

// The reading end of a stream of values: a move-only handle. Its producer starts when the
// stream is created, not when it is first read. Destroying or closing the handle stops the
// producer and closes its connection; a read that waits then ends with OperationCancelled.
//
// A store keeps the stream and reads it through its RequestScope, so that a store destroyed
// while a read waits ends the read with OwnerGone instead of resuming into the store:
//
//     m_events = APIClient::shared().stream(endpoint, false);
//     const QString kind = QStringLiteral("events");
//     while (true) {
//         std::optional<ServerSentEvent> event = co_await m_requests.next(kind, m_events);
//         if (!event)
//             break; // the body ended
//         ...
//     }
//
// Bare next() reads with the cancel token current when it is called: inside RequestScope::run
// that is the scope's, anywhere else one that is never cancelled (fine for code that owns the
// stream on its own stack, wrong for a store). Cancelling a read's token ends the read with
// OperationCancelled and closes the stream, as letting go of the handle would.
template<class T> class EventStream
{
public:
    using Channel = StreamChannel<T>;

    EventStream() = default; // an empty stream: next() gives its end at once
    explicit EventStream(std::shared_ptr<Channel> channel)
        : m_channel(std::move(channel))
    {}
    EventStream(EventStream &&other) noexcept = default;
    EventStream &operator=(EventStream &&other) noexcept
    {
        if (this != &other) {
            close();
            m_channel = std::move(other.m_channel);
        }
        return *this;
    }
    EventStream(const EventStream &) = delete;
    EventStream &operator=(const EventStream &) = delete;
    ~EventStream() { close(); }

    // The next value; nullopt once the stream has ended normally. Throws the error the stream
    // ended with, and OperationCancelled after close() or a cancel of the read's token.
    QCoro::Task<std::optional<T>> next() { return next(CancelToken::current()); }
    QCoro::Task<std::optional<T>> next(CancelToken token)
    {
        std::shared_ptr<Channel> channel = m_channel;
        if (!channel) {
            channel = std::make_shared<Channel>();
            channel->finish(nullptr);
        }
        return read(std::move(channel), std::move(token));
    }

    void close()
    {
        if (m_channel)
            m_channel->close();
    }

    const std::shared_ptr<Channel> &channel() const { return m_channel; }

private:
    static QCoro::Task<std::optional<T>> read(std::shared_ptr<Channel> channel, CancelToken token)
    {
        const std::weak_ptr<Channel> weak = channel;
        const int cancelId = token.onCancel([weak] {
            if (const auto open = weak.lock())
                open->close();
        });
        while (!channel->isReadable()) {
            typename Channel::Readable readable{channel.get()};
            co_await readable;
        }
        token.removeOnCancel(cancelId);
        std::optional<T> value = channel->take();
        co_return value;
    }

    std::shared_ptr<Channel> m_channel;
};

namespace detail {

template<class T, class S>
QCoro::Task<void> pumpEventStream(EventStream<S> source, std::shared_ptr<StreamChannel<T>> out,
                                  std::optional<T> (*step)(const S &))
{
    std::exception_ptr failure;
    try {
        // Reads of the inner stream belong to no caller: the outer stream decides their end.
        const CancelToken none;
        while (true) {
            std::optional<S> value = co_await source.next(none);
            if (!value)
                break;
            std::optional<T> mapped = step(*value);
            if (mapped)
                out->push(std::move(*mapped));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    out->finish(failure);
    // `source` goes with this frame, which closes the inner stream if it is still open.
}

} // namespace detail

// A stream of step(value) for each value of `source`, in order. `step` gives nullopt to skip a
// value; an exception from it ends the stream with that error and closes `source`. The new
// stream ends as `source` ends, with the same error; closing it closes `source`.
template<class T, class S> EventStream<T> mapEventStream(EventStream<S> source, std::optional<T> (*step)(const S &))
{
    auto out = std::make_shared<StreamChannel<T>>();
    const std::weak_ptr<StreamChannel<S>> inner = source.channel();
    out->setOnClose([inner] {
        if (const auto open = inner.lock())
            open->close();
    });
    detail::pumpEventStream<T, S>(std::move(source), out, step);
    return EventStream<T>(std::move(out));
}
