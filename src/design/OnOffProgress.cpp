/*
 * Keeps a 0-to-1 value in step with an on/off state. setOn either jumps to the end value through
 * apply or runs a QVariantAnimation that is made on the first glide, and every step of that
 * animation also goes through apply. apply stores the value, repaints the widget and emits
 * valueChanged.
 */
#include "design/OnOffProgress.h"

#include "design/OrganicMotion.h"

#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

OnOffProgress::OnOffProgress(QWidget *widget, bool on, int durationMs, const QEasingCurve &easing)
    : QObject(widget)
    , m_widget(widget)
    , m_on(on)
    , m_value(on ? 1 : 0)
    , m_durationMs(std::max(0, durationMs))
    , m_easing(easing)
{}

OnOffProgress::OnOffProgress(QWidget *widget, bool on, int durationMs)
    : OnOffProgress(widget, on, durationMs, OrganicMotion::easeOut())
{}

bool OnOffProgress::setOn(bool on)
{
    // A repeated state returns false and leaves any running glide alone.
    if (on == m_on)
        return false;
    m_on = on;
    const qreal target = on ? 1 : 0;
    if (m_animation)
        m_animation->stop();
    if (m_durationMs <= 0 || !m_widget->isVisible()) {
        apply(target);
        return true;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(m_easing);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { apply(value.toReal()); });
    }
    m_animation->setDuration(m_durationMs);
    // Starting from m_value rather than from 0 or 1 lets a reversal mid-glide turn back from where
    // the value stands, e.g. from 0.4 down to 0.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->start();
    return true;
}

void OnOffProgress::setDuration(int milliseconds)
{
    m_durationMs = std::max(0, milliseconds);
}

void OnOffProgress::apply(qreal value)
{
    m_value = value;
    m_widget->update();
    Q_EMIT valueChanged(value);
}
