/*
 * Draws an on/off switch as a checkable button. The checked state is the truth, and OnOffProgress
 * follows it through toggled(). paintEvent reads that progress for the knob's position and the
 * track's colour.
 */
#include "design/Switch.h"

#include "design/OnOffProgress.h"
#include "design/Organic.h"
#include "design/OrganicSurface.h"

#include <QPainter>

// An invalid tint falls back to accent2; Fixed sizing keeps the switch at its hint.
Switch::Switch(bool isOn, const QColor &tint, QWidget *parent)
    : FocusRingButton(parent)
    , m_tint(tint.isValid() ? tint : Organic::accent2)
    , m_progress(new OnOffProgress(this, isOn, durationMs))
{
    setCheckable(true);
    setChecked(isOn);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("开关"));
    // A click, Space and setChecked() all land here, so the knob always follows the state.
    connect(this, &QAbstractButton::toggled, m_progress, [this](bool on) { m_progress->setOn(on); });
}

void Switch::setOn(bool on)
{
    setChecked(on);
}

qreal Switch::onProgress() const
{
    return m_progress->value();
}

QColor Switch::trackColor() const
{
    // The knob's progress goes to Organic::mix between the neutral colour and the tint, so the
    // track colour changes as the knob moves.
    return Organic::mix(Organic::neutral300, m_tint, onProgress());
}

QSize Switch::sizeHint() const
{
    // The 2-point margin on each side leaves room around the track, which is drawn at (2, 2), for
    // the focus ring.
    return trackSize + QSize(4, 4);
}

QSize Switch::minimumSizeHint() const
{
    return sizeHint();
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity dims the whole switch when disabled and is reset before the focus ring is drawn.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF track(QPointF(2, 2), QSizeF(trackSize));
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor());
    painter.drawRoundedRect(track, radius, radius);
    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    const qreal travel = track.width() - knob - 2 * inset;
    // With the 38 × 22 track the knob is 18, the travel is 38 - 18 - 4 = 16, and the knob's left
    // runs from 4 off to 20 on.
    const QRectF knobRect(track.left() + inset + travel * onProgress(), track.top() + inset, knob, knob);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    painter.setOpacity(1);
    paintFocusRing(painter, track, OrganicSurface::capsule);
}
