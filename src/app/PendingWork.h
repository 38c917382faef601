#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

// What the student would lose if the process ended or the account signed out now.
//
// Two kinds of it: work under way (a notebook save running or about to start), which quitting
// and signing out wait for; and edits the service has not taken (a notebook whose save failed,
// or that is in conflict), which survive only in memory, so that quitting and signing out ask
// first. Quitting, by Ctrl+Q or by closing the last window, ends the event loop at once; before
// the process goes, the app lets the event loop run on until every piece of work has ended, for
// as long as one save may take.
class PendingWork : public QObject
{
    Q_OBJECT

public:
    using Hold = std::shared_ptr<void>;

    static PendingWork &instance();

    // Keeps the process waiting for as long as the returned hold (or a copy) lives.
    Hold hold();
    int count() const { return m_count; }

    // Marks edits the service has not taken, for as long as the returned mark (or a copy) lives.
    Hold unsaved();
    bool hasUnsaved() const { return m_unsaved > 0; }

    // Runs the event loop until no hold is left or `cap` has passed. True when none is left.
    bool finish(std::chrono::milliseconds cap);
    // Asks every holder of unsaved edits to send them now (saveRequested), then waits until no
    // work is under way or `cap` has passed.
    QCoro::Task<void> settle(std::chrono::milliseconds cap = quitCap);
    // The student chose to leave without the edits the service has not taken: their holders let
    // them go (unsavedAbandoned), so that the sign-out or the quit that follows waits on none of
    // them and sends none of them again.
    void abandonUnsaved();

    // As long as one save may take, and a little more for its answer to be read.
    static const std::chrono::milliseconds quitCap;

Q_SIGNALS:
    void allEnded();
    // Unsaved edits should go to the service now (a quit or a sign-out is about to happen).
    void saveRequested();
    // Unsaved edits and the saves under way for them are given up: drop them, end those saves.
    void unsavedAbandoned();
    // The work under way ended, or a settle's cap passed (settle's own wake-up).
    void waitEnded();

private:
    PendingWork();
    void release();

    int m_count = 0;
    int m_unsaved = 0;
};
