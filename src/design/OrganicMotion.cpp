/*
 * Turns damped springs into Qt easing curves with a matching duration. Each named spring
 * instantiates makeSpring with its response in milliseconds and damping in thousandths. makeSpring
 * installs springCurve as the curve's function and sets the duration to the settle time.
 * springCurve maps progress 0…1 onto 0…settle time and evaluates springValue there, so the
 * animation traces the spring in real time.
 */
#include "design/OrganicMotion.h"

#include <QPointF>

#include <cmath>
#include <numbers>

namespace {

// QEasingCurve takes a plain function, so each spring is one instantiation.
template<int ResponseMs, int DampingPermille> qreal springCurve(qreal progress)
{
    // Pins the last frame to exactly 1, since at the settle time the spring is only within 0.1 %
    // of it.
    if (progress >= 1)
        return 1;
    constexpr qreal response = ResponseMs / 1000.0;
    constexpr qreal damping = DampingPermille / 1000.0;
    return OrganicMotion::springValue(response, damping, progress * OrganicMotion::springSettleTime(response, damping));
}

template<int ResponseMs, int DampingPermille> OrganicMotion::Spring makeSpring()
{
    QEasingCurve curve;
    curve.setCustomType(&springCurve<ResponseMs, DampingPermille>);
    const qreal seconds = OrganicMotion::springSettleTime(ResponseMs / 1000.0, DampingPermille / 1000.0);
    return {curve, int(std::lround(seconds * 1000))};
}

} // namespace

namespace OrganicMotion {

QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

Spring progressSpring()
{
    return makeSpring<550, 900>();
}

Spring toastSpring()
{
    return makeSpring<350, 850>();
}

Spring signInStepSpring()
{
    return makeSpring<400, 860>();
}

Spring onboardingStepSpring()
{
    return makeSpring<400, 880>();
}

Spring moodleStageSpring()
{
    return makeSpring<380, 880>();
}

Spring zoomSpring()
{
    return makeSpring<220, 850>();
}

Spring likeSpring()
{
    return makeSpring<250, 600>();
}

qreal springValue(qreal response, qreal damping, qreal seconds)
{
    const qreal omega = 2 * std::numbers::pi / response;
    const qreal decay = damping * omega;
    // A damping of 1 or more takes the critically damped form, because the square root below needs
    // damping under 1.
    if (damping >= 1)
        return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
    const qreal damped = omega * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-decay * seconds) * (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

qreal springSettleTime(qreal response, qreal damping)
{
    const qreal omega = 2 * std::numbers::pi / response;
    // Solves e^(−ζωt) = 1/1000 for the decay envelope. For response 0.55 and damping 0.9, ω ≈
    // 11.42 and t ≈ 6.908 / 10.28 ≈ 0.672 s, so the duration is 672 ms.
    return std::log(1000.0) / (std::min<qreal>(damping, 1) * omega);
}

} // namespace OrganicMotion
