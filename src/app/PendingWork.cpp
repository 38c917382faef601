#include "app/PendingWork.h"

#include <QEventLoop>
#include <QTimer>

PendingWork &PendingWork::instance()
{
    static PendingWork work;
    return work;
}

PendingWork::Hold PendingWork::hold()
{
    ++m_count;
    return Hold(new int(0), [](int *token) {
        delete token;
        PendingWork::instance().release();
    });
}

void PendingWork::release()
{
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
    loop.exec();
    return m_count == 0;
}
