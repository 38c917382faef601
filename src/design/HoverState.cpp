/*
 * Tracks the pointer from a widget's Enter and Leave events and animates the hover look through an
 * OnOffProgress; hoveringChanged fires only when setOn reports a change, so a repeated Enter emits
 * nothing.
 */
#include "design/HoverState.h"

#include "design/OnOffProgress.h"
#include "design/OrganicMotion.h"

#include <QEvent>
#include <QWidget>

HoverState::HoverState(QWidget *widget, int fadeMs)
    : HoverState(widget, fadeMs, OrganicMotion::easeOut())
{}

HoverState::HoverState(QWidget *widget, int fadeMs, const QEasingCurve &easing)
    : QObject(widget)
    , m_progress(new OnOffProgress(widget, false, fadeMs, easing))
{
    // The fade is this object's, so a control that drops its hover state drops the fade too.
    m_progress->setParent(this);
    // As an event filter it sees the widget's events before the widget does.
    widget->installEventFilter(this);
}

bool HoverState::isHovering() const
{
    return m_progress->isOn();
}

void HoverState::setHovering(bool hovering)
{
    if (m_progress->setOn(hovering))
        Q_EMIT hoveringChanged(hovering);
}

qreal HoverState::progress() const
{
    return m_progress->value();
}

bool HoverState::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter)
        setHovering(true);
    else if (event->type() == QEvent::Leave)
        setHovering(false);
    // Returns the base result, so the widget still receives every event.
    return QObject::eventFilter(watched, event);
}
