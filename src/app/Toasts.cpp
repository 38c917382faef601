#include "app/Toasts.h"

Toasts::Toasts(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the line stays its whole time.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(shownMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_text.reset();
        Q_EMIT changed();
    });
}

void Toasts::show(const QString &text)
{
    m_text = text;
    m_timer.start();
    Q_EMIT changed();
}
