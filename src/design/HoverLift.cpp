/*
 * Couples a HoverState's fade to a Target: each fade value goes through apply(), which turns it
 * into an upward offset and a shadow between the two presets and hands both to the target.
 */
#include "design/HoverLift.h"

#include "design/HoverState.h"
#include "design/OnOffProgress.h"
#include "design/Organic.h"

#include <QWidget>

HoverLift::HoverLift(QWidget *widget, Target *target)
    : QObject(widget)
    , m_target(target)
    , m_hover(new HoverState(widget, defaultDurationMs))
{
    connect(m_hover->fade(), &OnOffProgress::valueChanged, this, &HoverLift::apply);
    // Pushes the rest look once, so the target is drawn at rest before any hover.
    apply(0);
}

// The hover state hangs on the widget; a card that stops lifting stops watching the pointer.
HoverLift::~HoverLift()
{
    // m_hover reads null if the widget deleted the hover state first, and deleting null does
    // nothing.
    delete m_hover;
}

bool HoverLift::isHovering() const
{
    return m_hover->isHovering();
}

void HoverLift::setHovering(bool hovering)
{
    m_hover->setHovering(hovering);
}

qreal HoverLift::progress() const
{
    return m_hover->progress();
}

void HoverLift::setDuration(int milliseconds)
{
    m_hover->fade()->setDuration(milliseconds);
}

qreal HoverLift::offsetAt(qreal progress)
{
    // Progress 0.5 gives -1, one point up.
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
    // Colour, blur radius and vertical offset each move linearly from the small preset to the
    // medium one.
    return {Organic::mix(rest.color, lifted.color, progress), rest.radius + (lifted.radius - rest.radius) * progress,
            rest.y + (lifted.y - rest.y) * progress};
}

void HoverLift::apply(qreal progress)
{
    m_target->applyLift(offsetAt(progress), shadowAt(progress));
}
