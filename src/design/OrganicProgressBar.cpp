/*
 * A capsule progress bar widget that springs its fill towards each new value. The constructor sets
 * up one QVariantAnimation with the progress spring. setValue stores the raw value, clamps it, and
 * either sets m_displayed at once or animates from the current displayed fraction. Each animation
 * step writes m_displayed and repaints. paintEvent draws the track and a fill sized from
 * m_displayed, so value() and the drawn fraction differ while the bar is moving.
 */
#include "design/OrganicProgressBar.h"

#include "design/OrganicMotion.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

OrganicProgressBar::OrganicProgressBar(double value, qreal height, const QColor &tint, const QColor &track,
                                       QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_displayed(clamped(value))
    , m_height(height)
    , m_tint(tint)
    , m_track(track)
    , m_animation(new QVariantAnimation(this))
{
    const OrganicMotion::Spring spring = OrganicMotion::progressSpring();
    m_animation->setEasingCurve(spring.curve);
    m_animation->setDuration(spring.durationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &fraction) {
        m_displayed = fraction.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(height)));
}

void OrganicProgressBar::setValue(double value)
{
    m_value = value;
    const double target = clamped(value);
    // Stopping keeps m_displayed where an unfinished animation left it, so the new animation
    // starts from the bar as it is drawn now.
    m_animation->stop();
    // A hidden widget, disabled animation or unchanged target skips the spring. An unchanged
    // target would otherwise run a full-length animation that moves nothing.
    if (!m_animated || !isVisible() || target == m_displayed) {
        m_displayed = target;
        update();
        return;
    }
    m_animation->setStartValue(m_displayed);
    m_animation->setEndValue(target);
    m_animation->start();
}

void OrganicProgressBar::setColors(const QColor &tint, const QColor &track)
{
    m_tint = tint;
    m_track = track;
    update();
}

void OrganicProgressBar::setAnimationEnabled(bool enabled)
{
    m_animated = enabled;
}

double OrganicProgressBar::clamped(double value)
{
    // NaN is no progress at all.
    if (!(value > 0))
        return 0;
    return std::min(value, 1.0);
}

qreal OrganicProgressBar::fillWidth(qreal width, double value)
{
    return width * clamped(value);
}

QSize OrganicProgressBar::sizeHint() const
{
    return {120, int(std::ceil(m_height))};
}

QSize OrganicProgressBar::minimumSizeHint() const
{
    return {int(std::ceil(m_height)), int(std::ceil(m_height))};
}

void OrganicProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, 0, width(), m_height);
    const qreal radius = m_height / 2;
    QPainterPath track;
    track.addRoundedRect(bar, radius, radius);
    painter.fillPath(track, m_track);
    const qreal fill = fillWidth(bar.width(), m_displayed);
    // Zero, negative and NaN values all clamp to 0 and draw the track alone.
    if (fill <= 0)
        return;
    // A capsule narrower than it is high rounds with half its width.
    const qreal fillRadius = std::min(fill, m_height) / 2;
    QPainterPath filled;
    filled.addRoundedRect(QRectF(0, 0, fill, m_height), fillRadius, fillRadius);
    painter.fillPath(filled, m_tint);
}
