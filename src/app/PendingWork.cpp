/*
 * Counts work under way and marks of unsaved edits with shared_ptr tokens, whose deleters take the
 * counts down again. Losing the last hold emits allEnded. finish() waits in a nested event loop,
 * and settle() waits as a coroutine; each is bounded by its cap.
 */
#include "app/PendingWork.h"

#include "network/OrvaneAPI.h"
#include "support/AppBus.h"

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorosignal.h>

// ordinaryTimeout is in seconds, scaled here to milliseconds, and two seconds are added. For
// example, 20 s would give 22000 ms.
const std::chrono::milliseconds PendingWork::quitCap =
    std::chrono::milliseconds(qint64(OrvaneAPI::ordinaryTimeout * 1000)) + std::chrono::seconds(2);

PendingWork::PendingWork()
{
    // A sign-out sends what is pending with the account's tokens before it drops them. Made with
    // the first piece of work: with none ever held there is nothing to send.
    AppBus::instance().setSignOutDrain([] { return PendingWork::instance().settle(); });
}

PendingWork &PendingWork::instance()
{
    static PendingWork work;
    return work;
}

PendingWork::Hold PendingWork::hold()
{
    ++m_count;
    // The deleter runs only when the last copy of this hold goes. It reaches the singleton because
    // the lambda captures nothing.
    return Hold(new int(0), [](int *token) {
        delete token;
        PendingWork::instance().release();
    });
}

PendingWork::Hold PendingWork::unsaved()
{
    ++m_unsaved;
    return Hold(new int(0), [](int *token) {
        delete token;
        --PendingWork::instance().m_unsaved;
    });
}

void PendingWork::abandonUnsaved()
{
    Q_EMIT unsavedAbandoned();
}

void PendingWork::release()
{
    // Only the drop to zero emits, so a wait ends once no work at all is left.
    if (--m_count == 0)
        Q_EMIT allEnded();
}

bool PendingWork::finish(std::chrono::milliseconds cap)
{
    if (m_count == 0)
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &PendingWork::allEnded, &loop, &QEventLoop::quit);
    limit.start(cap);
    // Events keep being processed, so replies can finish while the wait lasts. Either the timer or
    // allEnded quits the loop.
    loop.exec();
    return m_count == 0;
}

QCoro::Task<void> PendingWork::settle(std::chrono::milliseconds cap)
{
    // This is emitted even when nothing is under way, so that holders of unsaved edits can start
    // their saves, which take holds of their own.
    Q_EMIT saveRequested();
    if (m_count == 0)
        co_return;
    QTimer limit;
    limit.setSingleShot(true);
    const QMetaObject::Connection expiry = connect(&limit, &QTimer::timeout, this, &PendingWork::waitEnded);
    const QMetaObject::Connection ending = connect(this, &PendingWork::allEnded, this, &PendingWork::waitEnded);
    limit.start(cap);
    // Both the timer and allEnded are routed into waitEnded. The loop re-checks, because the timer
    // is no longer active once it has fired.
    while (m_count > 0 && limit.isActive()) {
        auto ended = qCoro(this, &PendingWork::waitEnded);
        co_await ended;
    }
    // Both connections are made anew by each settle call. Without this, they would stay and keep
    // re-emitting waitEnded.
    disconnect(expiry);
    disconnect(ending);
}
