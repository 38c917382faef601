/*
 * A checkable chip whose on/off state lives in an OnOffProgress; its value from 0 to 1 drives a
 * cross-fade between the off and on colours of the fill and the label. A click emits clicked
 * without flipping anything, because nextCheckState does nothing; the owner calls setOn, which
 * moves the progress and mirrors the state into checked. The size comes from the label text, fixed
 * padding and the room for a small shadow, and presses count only inside the capsule.
 */
#include "design/PillToggle.h"

#include "design/OnOffProgress.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicShadow.h"
#include "design/OrganicSurface.h"

#include <QPainter>

#include <cmath>

namespace {

// Padding between the capsule's edge and the label: added in sizeHint, taken off again in
// paintEvent.
constexpr QMargins labelPadding(15, 9, 15, 9);

} // namespace

PillToggle::PillToggle(const QString &label, bool isOn, QWidget *parent)
    : FocusRingButton(parent)
    , m_progress(new OnOffProgress(this, isOn, defaultDurationMs))
{
    QAbstractButton::setText(label);
    setCheckable(true);
    setChecked(isOn);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Someone who sets the checked state directly is obeyed as if they had called setOn().
    connect(this, &QAbstractButton::toggled, this, &PillToggle::setOn);
}

bool PillToggle::isOn() const
{
    return m_progress->isOn();
}

qreal PillToggle::onProgress() const
{
    return m_progress->value();
}

void PillToggle::setOn(bool on)
{
    // When the progress reports no change, checked is left as it is; after a change, setChecked
    // emits toggled, which calls setOn again with the same value, and that second setChecked
    // changes nothing and emits nothing.
    if (!m_progress->setOn(on))
        return;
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
    m_progress->setDuration(milliseconds);
}

QFont PillToggle::labelFont() const
{
    return OrganicFont::body(12.5, QFont::Bold);
}

QColor PillToggle::textColor() const
{
    // The label and fill swap colours: at 0 neutral700 text on neutral100, at 1 neutral100 text on
    // the text colour.
    return Organic::mix(Organic::neutral700, Organic::neutral100, onProgress());
}

QColor PillToggle::backgroundColor() const
{
    return Organic::mix(Organic::neutral100, Organic::text, onProgress());
}

QRectF PillToggle::capsuleRect() const
{
    return QRectF(rect()).marginsRemoved(OrganicShadow::margins(Organic::shadowSm));
}

QSize PillToggle::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const QMargins room = OrganicShadow::margins(Organic::shadowSm);
    // Text width and height are rounded up, then grown by 15+15 and 9+9 of padding and by the
    // shadow room; a 40 by 16 label gives 70 by 34 before the room.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())))
        .grownBy(labelPadding)
        .grownBy(room);
}

QSize PillToggle::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never squeezes the label.
    return sizeHint();
}

void PillToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Disabled dimming wins over the pressed look.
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
    paintFocusRing(painter, capsule, OrganicSurface::capsule);
}

bool PillToggle::hitButton(const QPoint &pos) const
{
    // Presses in the shadow room around the capsule do not count as clicks.
    return capsuleRect().contains(pos);
}
