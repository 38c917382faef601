#include "common/TestMain.h"

#include <QEvent>
#include <QThreadPool>

void endWorkerThreads()
{
    // waitForDone() also joins the pool's idle threads, which would otherwise expire on their
    // own, possibly just as the process exits.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
}

void useOffscreenUnlessTold()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
