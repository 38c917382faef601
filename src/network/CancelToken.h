#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QNetworkReply;

// Cancels the requests of one piece of work. APIClient attaches each reply it starts to the
// token that was current when the call began; cancelling the token aborts them, and the call
// then ends as a cancellation. A default token is never cancelled.
class CancelToken
{
public:
    CancelToken();

    static CancelToken create();

    bool isCancelled() const;
    void cancel();

    void attach(QNetworkReply *reply);
    void detach(QNetworkReply *reply);
    // Runs `action` on cancellation (at once when already cancelled); for work without a reply,
    // such as a stream's reader. The returned id removes it again.
    int onCancel(std::function<void()> action);
    void removeOnCancel(int id);

    // The token that calls started now belong to. A call reads it once, synchronously, when it
    // starts, and keeps it for all of its requests (the repeat after a token refresh included).
    static CancelToken current();

    // Starts `call` (a coroutine call, eager until its first suspension) with this token current.
    // The token is current only while the call starts, never across a suspension.
    template<class F> auto start(F &&call) const
    {
        Use use(*this);
        return call();
    }

    // Makes `token` current for as long as it lives. Never keep one across a co_await.
    class Use
    {
    public:
        explicit Use(const CancelToken &token);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        std::shared_ptr<struct CancelState> m_previous;
    };

    friend bool operator==(const CancelToken &a, const CancelToken &b) { return a.m_state == b.m_state; }

private:
    explicit CancelToken(std::shared_ptr<struct CancelState> state);
    std::shared_ptr<struct CancelState> m_state;
};
