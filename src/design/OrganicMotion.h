#pragma once

#include <QEasingCurve>

// The timing curves of the design's animations. Qt animates a fixed duration along a curve, so a
// spring becomes a curve over the time the spring needs to settle.
namespace OrganicMotion {

// The standard ease-out: a cubic Bézier through (0, 0), (0.58, 1), (1, 1).
QEasingCurve easeOut();

// A damped spring released from rest. `response` is the period of the undamped spring in seconds,
// `damping` the damping ratio (below 1 it overshoots a little).
struct Spring
{
    QEasingCurve curve;
    int durationMs = 0; // until the spring is within 0.1 % of its target
};
// The progress bar's spring: response 0.55 s, damping 0.9.
Spring progressSpring();
// The toast's entrance: response 0.35 s, damping 0.85.
Spring toastSpring();

// The sign-in card's change of step: response 0.4 s, damping 0.86.
Spring signInStepSpring();
// The onboarding card's change of step: response 0.4 s, damping 0.88.
Spring onboardingStepSpring();
// The Moodle connect flow's change of stage: response 0.38 s, damping 0.88.
Spring moodleStageSpring();

// The figure sheet's zoom settling: response 0.22 s, damping 0.85.
Spring zoomSpring();
// A post's like symbol growing or shrinking back: response 0.25 s, damping 0.6.
Spring likeSpring();

// The value of a spring at `seconds` after it was released from 0 towards 1.
qreal springValue(qreal response, qreal damping, qreal seconds);
// The time a spring needs to come within 0.1 % of its target, in seconds.
qreal springSettleTime(qreal response, qreal damping);

} // namespace OrganicMotion
