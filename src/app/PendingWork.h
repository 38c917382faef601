#pragma once

#include <QObject>

#include <chrono>
#include <memory>

// Work the student would lose if the process ended now (a notebook save under way or about to
// start). Quitting, by Ctrl+Q or by closing the last window, ends the event loop at once; before
// the process goes, the app lets the event loop run on until every such piece of work has ended,
// a few seconds at most.
class PendingWork : public QObject
{
    Q_OBJECT

public:
    using Hold = std::shared_ptr<void>;

    static PendingWork &instance();

    // Keeps the process waiting for as long as the returned hold (or a copy) lives.
    Hold hold();
    int count() const { return m_count; }

    // Runs the event loop until no hold is left or `cap` has passed. True when none is left.
    bool finish(std::chrono::milliseconds cap);

    static constexpr std::chrono::milliseconds quitCap{5000};

Q_SIGNALS:
    void allEnded();

private:
    PendingWork() = default;
    void release();

    int m_count = 0;
};
