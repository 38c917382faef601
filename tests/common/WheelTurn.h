#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// One notch of the wheel (or `delta` eighths of a degree) over `widget` at `pos`, delivered as the
// window system's wheel is: to the widget, then to each parent in turn until one takes it. A wheel
// event sent by a test stops at its receiver, so a test of who takes the wheel needs this. Returns
// the widget that took it, or null when none did.
inline QWidget *turnWheel(QWidget *widget, QPoint pos, int delta, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    for (QWidget *receiver = widget; receiver; receiver = receiver->parentWidget()) {
        const QPointF local = receiver == widget ? QPointF(pos) : QPointF(widget->mapTo(receiver, pos));
        QWheelEvent event(local, global, QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        if (QApplication::sendEvent(receiver, &event) && event.isAccepted())
            return receiver;
        if (receiver->isWindow())
            break;
    }
    return nullptr;
}
