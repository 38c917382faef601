/*
 * Decides on each focus change whether the ring may show: a focus-in sets the flag from its
 * reason, a focus-out clears it, and showsFocusRing() also requires that the button still has
 * focus.
 */
#include "design/FocusRingButton.h"

#include "design/OrganicSurface.h"

#include <QFocusEvent>

FocusRingButton::FocusRingButton(QWidget *parent)
    : QAbstractButton(parent)
{}

void FocusRingButton::paintFocusRing(QPainter &painter, const QRectF &shape, qreal radius) const
{
    if (showsFocusRing())
        OrganicSurface::paintFocusRing(painter, shape, radius);
}

void FocusRingButton::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Any other reason, such as a click or window activation, leaves the flag false.
    m_keyboardFocus =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void FocusRingButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}
