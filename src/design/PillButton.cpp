#include "design/PillButton.h"

#include "design/ActivitySpinner.h"
#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/OrganicSurface.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int iconSpacing = 7;

} // namespace

PillButton::PillButton(const QString &title, const std::optional<QString> &symbol, Style style, bool compact,
                       QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_style(style)
    , m_compact(compact)
    , m_hover(new HoverState(this))
{
    QAbstractButton::setText(title);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setTitle(const QString &title)
{
    QAbstractButton::setText(title);
    relayout();
}

void PillButton::setSymbol(const std::optional<QString> &symbol)
{
    m_symbol = symbol;
    relayout();
}

void PillButton::setPillStyle(Style style)
{
    m_style = style;
    relayout();
}

void PillButton::setCompact(bool compact)
{
    m_compact = compact;
    relayout();
}

void PillButton::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    if (loading)
        setDown(false);
    updateSpinner();
    relayout();
}

PillButton::Colors PillButton::colors(Style style, bool hovering)
{
    const QColor none = Qt::transparent;
    switch (style) {
    case Style::Accent:
        return {Qt::white, hovering ? Organic::accent600 : Organic::accent, none};
    case Style::Ink:
        return {Organic::neutral100, hovering ? Organic::accent900 : Organic::text, none};
    case Style::Soft:
        return {Organic::accent800, hovering ? Organic::accent300 : Organic::accent200, none};
    case Style::Outline:
        return {hovering ? Organic::accent700 : Organic::text, none, hovering ? Organic::accent : Organic::neutral400};
    case Style::Sage:
        return {Qt::white, hovering ? Organic::sage600 : Organic::accent2, none};
    case Style::Ghost:
        return {Organic::accent700, hovering ? Organic::accent100 : none, none};
    }
    return {Organic::text, none, none};
}

bool PillButton::castsShadow(Style style)
{
    return style == Style::Accent || style == Style::Ink;
}

QFont PillButton::titleFont() const
{
    if (m_style == Style::Ink)
        return OrganicFont::fixedHeading(m_compact ? 13 : 14.5);
    return OrganicFont::fixedBody(m_compact ? 12.5 : 13.5, QFont::Bold);
}

QMargins PillButton::padding() const
{
    return m_compact ? QMargins(14, 8, 14, 8) : QMargins(20, 12, 20, 12);
}

QMargins PillButton::shadowRoom() const
{
    return OrganicShadow::margins(castsShadow(m_style) ? Organic::shadowSm : Organic::Shadow::none());
}

QRectF PillButton::capsuleRect() const
{
    return QRectF(rect()).marginsRemoved(shadowRoom());
}

QSize PillButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const bool leading = m_loading || m_symbol.has_value();
    const qreal content = metrics.horizontalAdvance(text()) + (leading ? iconSize() + iconSpacing : 0);
    const qreal lineHeight = std::max(metrics.height(), iconSize());
    const QMargins pad = padding();
    const QMargins room = shadowRoom();
    return {int(std::ceil(content)) + pad.left() + pad.right() + room.left() + room.right(),
            int(std::ceil(lineHeight)) + pad.top() + pad.bottom() + room.top() + room.bottom()};
}

QSize PillButton::minimumSizeHint() const
{
    return sizeHint();
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(0.5);
    else if (isDown())
        painter.setOpacity(0.8);

    const Colors scheme = colors(m_style, isHovering());
    const QRectF capsule = capsuleRect();
    OrganicSurface{scheme.background, scheme.stroke, 1.5, OrganicSurface::capsule,
                   castsShadow(m_style) ? Organic::shadowSm : Organic::Shadow::none()}
        .paint(painter, capsule);

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const QMargins pad = padding();
    const QRectF content = capsule.marginsRemoved(QMarginsF(pad));
    const bool leading = m_loading || m_symbol.has_value();
    const qreal icon = iconSize();
    const qreal available = content.width() - (leading ? icon + iconSpacing : 0);
    const QString title = metrics.elidedText(text(), Qt::ElideRight, std::max<qreal>(available, 0));
    const qreal width = (leading ? icon + iconSpacing : 0) + metrics.horizontalAdvance(title);
    qreal x = content.center().x() - width / 2;

    if (leading) {
        const QRectF box(x, content.center().y() - icon / 2, icon, icon);
        if (m_loading) {
            const int phase = m_spinner ? m_spinner->currentValue().toInt() % ActivitySpinner::spokes : 0;
            ActivitySpinner::paint(painter, box, scheme.foreground, phase);
        } else {
            const QPixmap pixmap = OrganicIcon::pixmap(*m_symbol, icon, scheme.foreground, devicePixelRatioF());
            painter.drawPixmap(box, pixmap, QRectF(pixmap.rect()));
        }
        x += icon + iconSpacing;
    }
    painter.setFont(font);
    painter.setPen(scheme.foreground);
    painter.drawText(QRectF(x, content.top(), content.right() - x, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    if (m_focusRing && hasFocus())
        OrganicSurface::paintFocusRing(painter, capsule, OrganicSurface::capsule);
}

bool PillButton::hitButton(const QPoint &pos) const
{
    return !m_loading && capsuleRect().contains(pos);
}

void PillButton::keyPressEvent(QKeyEvent *event)
{
    if (m_loading) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PillButton::keyReleaseEvent(QKeyEvent *event)
{
    if (m_loading) {
        event->ignore();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

bool PillButton::isHovering() const
{
    return m_hover->isHovering();
}

void PillButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void PillButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    updateSpinner();
}

void PillButton::updateSpinner()
{
    ActivitySpinner::drive(this, m_spinner, m_loading && isVisible());
}

void PillButton::relayout()
{
    updateGeometry();
    update();
}

void PillButton::focusInEvent(QFocusEvent *event)
{
    m_focusRing = OrganicSurface::showsFocusRing(event->reason());
    QAbstractButton::focusInEvent(event);
}

void PillButton::focusOutEvent(QFocusEvent *event)
{
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
}
