#include "design/HoverLift.h"

#include "design/Organic.h"
#include "design/OrganicMotion.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

HoverLift::HoverLift(QWidget *widget, Target *target)
    : QObject(widget)
    , m_target(target)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(defaultDurationMs);
    m_animation->setEasingCurve(OrganicMotion::easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { apply(value.toReal()); });
    widget->installEventFilter(this);
    apply(0);
}

void HoverLift::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_animation->stop();
    const qreal target = hovering ? 1 : 0;
    if (m_animation->duration() <= 0) {
        apply(target);
        return;
    }
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

void HoverLift::setDuration(int milliseconds)
{
    m_animation->setDuration(std::max(0, milliseconds));
}

qreal HoverLift::offsetAt(qreal progress)
{
    return -liftDistance * progress;
}

Organic::Shadow HoverLift::shadowAt(qreal progress)
{
    const Organic::Shadow &rest = Organic::shadowSm;
    const Organic::Shadow &lifted = Organic::shadowMd;
    if (progress <= 0)
        return rest;
    if (progress >= 1)
        return lifted;
    return {Organic::mix(rest.color, lifted.color, progress), rest.radius + (lifted.radius - rest.radius) * progress,
            rest.y + (lifted.y - rest.y) * progress};
}

bool HoverLift::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter)
        setHovering(true);
    else if (event->type() == QEvent::Leave)
        setHovering(false);
    return QObject::eventFilter(watched, event);
}

void HoverLift::apply(qreal progress)
{
    m_progress = progress;
    m_target->applyLift(offsetAt(progress), shadowAt(progress));
}
