/*
 * A circular button painted inside a widget sized for the circle plus its shadow room; each paint
 * draws the fill, the optional hover blend, the symbol and the focus ring from stored fields.
 * Setters compare before storing and repaint only on a change. The hover animation is created the
 * first time a hover fill is set, and clicks are tested against the circle itself.
 */
#include "design/RoundIconButton.h"

#include "design/HoverState.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/OrganicSurface.h"

#include <QPainter>

#include <cmath>

RoundIconButton::RoundIconButton(const QString &symbol, const QColor &background, const QColor &foreground, qreal size,
                                 const Organic::Shadow &shadow, const std::optional<QString> &help, QWidget *parent)
    : FocusRingButton(parent)
    , m_symbol(symbol)
    , m_background(background)
    , m_foreground(foreground)
    , m_size(size)
    , m_shadow(shadow)
{
    // Without help the tooltip is empty and the accessible name falls back to the symbol's name.
    setToolTip(help.value_or(QString()));
    // A symbol alone says nothing to a screen reader; the tooltip text does.
    setAccessibleName(help.value_or(symbol));
    setFocusPolicy(Qt::TabFocus);
    // The size is fixed once from the diameter and the shadow room.
    setFixedSize(sizeHint());
}

QRectF RoundIconButton::circleRect() const
{
    const QMargins room = OrganicShadow::margins(m_shadow);
    // The circle starts at the shadow room's top-left corner; room 6 left, 4 top and size 32 give
    // the rectangle (6, 4, 32, 32).
    return {QPointF(room.left(), room.top()), QSizeF(m_size, m_size)};
}

QSize RoundIconButton::sizeHint() const
{
    const QMargins room = OrganicShadow::margins(m_shadow);
    // A fractional diameter is rounded up, e.g. 30.5 gives a 31-point side before the room is
    // added.
    const int side = int(std::ceil(m_size));
    return {side + room.left() + room.right(), side + room.top() + room.bottom()};
}

void RoundIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown())
        painter.setOpacity(0.75);
    else if (!isEnabled())
        painter.setOpacity(m_disabledOpacity);
    const QRectF circle = circleRect();
    OrganicSurface{currentBackground(), Qt::transparent, 0, OrganicSurface::capsule,
                   castsShadow() ? m_shadow : Organic::Shadow::none()}
        .paint(painter, circle);
    const qreal icon = iconSize();
    const QPixmap pixmap = OrganicIcon::pixmap(m_symbol, icon, m_foreground, devicePixelRatioF());
    // The symbol is centred in the circle: a 32-point circle at fraction 0.4 gives a 12.8-point
    // icon whose corner is 6.4 up and left of the centre.
    painter.drawPixmap(QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)), pixmap,
                       QRectF(pixmap.rect()));
    paintFocusRing(painter, circle, OrganicSurface::capsule);
}

bool RoundIconButton::hitButton(const QPoint &pos) const
{
    const QRectF circle = circleRect();
    const QPointF d = QPointF(pos) - circle.center();
    // Only points within half the diameter of the centre count, so the square's corners and the
    // shadow room do not.
    return d.x() * d.x() + d.y() * d.y() <= (m_size / 2) * (m_size / 2);
}

void RoundIconButton::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    // The accessible name follows the symbol only when there is no tooltip, as in the
    // constructor's fallback.
    if (toolTip().isEmpty())
        setAccessibleName(symbol);
    update();
}

void RoundIconButton::setDisabledOpacity(qreal opacity)
{
    if (opacity == m_disabledOpacity)
        return;
    m_disabledOpacity = opacity;
    update();
}

void RoundIconButton::setBackground(const QColor &background)
{
    if (background == m_background)
        return;
    m_background = background;
    update();
}

void RoundIconButton::setIconFraction(qreal fraction)
{
    if (fraction == m_iconFraction)
        return;
    m_iconFraction = fraction;
    update();
}

void RoundIconButton::setHoverBackground(const std::optional<QColor> &background)
{
    m_hoverBackground = background;
    // Hover tracking and the HoverState are set up once; clearing the fill later keeps them, and
    // currentBackground then ignores them.
    if (background && !m_hover) {
        setAttribute(Qt::WA_Hover);
        m_hover = new HoverState(this, 150);
    }
    update();
}

bool RoundIconButton::isHovering() const
{
    return m_hover && m_hover->isHovering();
}

QColor RoundIconButton::currentBackground() const
{
    if (!m_hoverBackground || !m_hover || !isEnabled())
        return m_background;
    // The hover state's progress, eased over 150 ms, sets how far the fill moves toward the hover
    // colour.
    return Organic::mix(m_background, *m_hoverBackground, m_hover->progress());
}

void RoundIconButton::setShadowWhenDisabled(bool casts)
{
    if (casts == m_shadowWhenDisabled)
        return;
    m_shadowWhenDisabled = casts;
    update();
}
