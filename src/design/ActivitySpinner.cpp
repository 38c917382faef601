/*
 * Draws a ring of spokes whose brightness trails off behind a head spoke, and moves the head with
 * an endless QVariantAnimation that counts from 0 to spokes over one period. The widget runs its
 * own animation only between show and hide. Controls that paint themselves reuse paint() with a
 * phase taken from an animation that drive() creates, and that animation repaints them.
 */
#include "design/ActivitySpinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

ActivitySpinner::ActivitySpinner(qreal diameter, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(color)
    , m_animation(makeAnimation(this))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ActivitySpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

bool ActivitySpinner::isSpinning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize ActivitySpinner::sizeHint() const
{
    // Rounded up so a fractional diameter is never clipped: 20.3 gives a 21-pixel square.
    const int side = int(std::ceil(m_diameter));
    return {side, side};
}

void ActivitySpinner::paint(QPainter &painter, const QRectF &box, const QColor &color, int phase)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min(box.width(), box.height()) / 2;
    const qreal inner = radius * 0.45;
    // At least 1.2 pixels wide, so the spokes of a small spinner stay visible.
    const qreal width = std::max<qreal>(1.2, radius * 0.24);
    painter.translate(box.center());
    for (int i = 0; i < spokes; ++i) {
        // The spoke at `phase` is the head; the ones behind it trail off.
        const int behind = (phase - i + spokes) % spokes;
        QColor spoke = color;
        // With 8 spokes and phase 2, spoke 2 is 0 behind and gets full alpha, spoke 1 is 1 behind
        // and gets 0.9, and spoke 3 is 7 behind and gets the faintest, 0.3 of the colour's alpha.
        spoke.setAlphaF(color.alphaF() * (1.0f - 0.8f * float(behind) / spokes));
        // The quarter turn moves angle zero from three o'clock to twelve, so spoke 0 points
        // straight up.
        const qreal angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(spoke, width, Qt::SolidLine, Qt::RoundCap));
        // Each spoke runs from 45 % of the radius outward; half the pen width is taken off the
        // outer end, so the round cap stays inside the box.
        painter.drawLine(direction * inner, direction * (radius - width / 2));
    }
    painter.restore();
}

QVariantAnimation *ActivitySpinner::makeAnimation(QObject *parent)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setStartValue(0);
    animation->setEndValue(spokes);
    animation->setDuration(periodMs);
    animation->setLoopCount(-1);
    return animation;
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The modulo folds the end value, which equals spokes itself, back to phase 0.
    const int phase = m_animation->currentValue().toInt() % spokes;
    paint(painter, QRectF(rect()), m_color, phase);
}

void ActivitySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void ActivitySpinner::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

void ActivitySpinner::drive(QWidget *owner, QVariantAnimation *&animation, bool spinning)
{
    // The animation is parented to the owner, so it goes when the owner goes; a stop before any
    // start creates nothing.
    if (spinning && !animation) {
        animation = makeAnimation(owner);
        QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
    }
    if (!animation)
        return;
    if (spinning)
        animation->start();
    else
        animation->stop();
}
