#include "design/PillToggle.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/OrganicShadow.h"
#include "design/OrganicSurface.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr QMargins labelPadding(15, 9, 15, 9);

} // namespace

PillToggle::PillToggle(const QString &label, bool isOn, QWidget *parent)
    : QAbstractButton(parent)
    , m_on(isOn)
    , m_progress(isOn ? 1 : 0)
    , m_animation(new QVariantAnimation(this))
{
    QAbstractButton::setText(label);
    setCheckable(true);
    setChecked(isOn);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(defaultDurationMs);
    m_animation->setEasingCurve(OrganicMotion::easeOut());
    // Someone who sets the checked state directly is obeyed as if they had called setOn().
    connect(this, &QAbstractButton::toggled, this, &PillToggle::setOn);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
}

void PillToggle::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    m_animation->stop();
    const qreal target = on ? 1 : 0;
    if (m_animation->duration() <= 0 || !isVisible()) {
        m_progress = target;
        update();
    } else {
        m_animation->setStartValue(m_progress);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    // Checked is how screen readers learn the chip's state.
    setChecked(on);
}

void PillToggle::nextCheckState()
{
    // A click leaves the state to the owner.
}

void PillToggle::setLabel(const QString &label)
{
    QAbstractButton::setText(label);
}

void PillToggle::setDuration(int milliseconds)
{
    m_animation->setDuration(std::max(0, milliseconds));
}

QFont PillToggle::labelFont() const
{
    return OrganicFont::body(12.5, QFont::Bold);
}

QColor PillToggle::textColor() const
{
    return Organic::mix(Organic::neutral700, Organic::neutral100, m_progress);
}

QColor PillToggle::backgroundColor() const
{
    return Organic::mix(Organic::neutral100, Organic::text, m_progress);
}

QRectF PillToggle::capsuleRect() const
{
    return QRectF(rect()).marginsRemoved(OrganicShadow::margins(Organic::shadowSm));
}

QSize PillToggle::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const QMargins room = OrganicShadow::margins(Organic::shadowSm);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())))
        .grownBy(labelPadding)
        .grownBy(room);
}

QSize PillToggle::minimumSizeHint() const
{
    return sizeHint();
}

void PillToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    else if (isDown())
        painter.setOpacity(0.8);
    const QRectF capsule = capsuleRect();
    OrganicSurface{backgroundColor(), Qt::transparent, 0, OrganicSurface::capsule, Organic::shadowSm}.paint(painter,
                                                                                                            capsule);
    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(textColor());
    const QRectF content = capsule.marginsRemoved(QMarginsF(labelPadding));
    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, content.width() + 1));
    if (m_focusRing && hasFocus())
        OrganicSurface::paintFocusRing(painter, capsule, OrganicSurface::capsule);
}

bool PillToggle::hitButton(const QPoint &pos) const
{
    return capsuleRect().contains(pos);
}

void PillToggle::focusInEvent(QFocusEvent *event)
{
    m_focusRing = OrganicSurface::showsFocusRing(event->reason());
    QAbstractButton::focusInEvent(event);
}

void PillToggle::focusOutEvent(QFocusEvent *event)
{
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
}
