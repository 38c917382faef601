/*
 * A capsule button whose style picks foreground, fill and stroke colours for rest and hover,
 * blended by hover progress. Its size picks the font, padding and icon size. Compact and regular
 * buttons with a shadow reserve margins inside themselves and paint a small shadow through
 * OrganicSurface. Large buttons get an OrganicShadowCaster with a medium shadow outside. Every
 * setter returns early when nothing changes, and otherwise calls relayout() to reset the size
 * policy and shadow, then updates geometry and repaints. Loading swaps the icon for a spinner that
 * runs only while the button is visible, and it blocks hits and keys.
 */
#include "design/PillButton.h"

#include "design/HoverState.h"

#include "design/ActivitySpinner.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicShadow.h"
#include "design/OrganicShadowCaster.h"
#include "design/OrganicSurface.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Gap between the icon or spinner and the title, counted the same way in sizeHint and paintEvent.
constexpr int iconSpacing = 7;
// The shadow caster limits a corner to half the short side, so this draws a capsule at any size.
constexpr qreal casterCapsuleRadius = 10000;

// Between two colours of which one may be fully transparent: the transparent end takes the
// other's hue, so a fading ground does not pass through grey.
QColor blend(QColor from, QColor to, qreal t)
{
    // For example, Ghost's transparent rest fill becomes accent100 with zero alpha. The mix toward
    // hover's accent100 then changes only the alpha.
    if (from.alpha() == 0)
        from = QColor(to.red(), to.green(), to.blue(), 0);
    if (to.alpha() == 0)
        to = QColor(from.red(), from.green(), from.blue(), 0);
    return Organic::mix(from, to, t);
}

} // namespace

PillButton::PillButton(const QString &title, const std::optional<QString> &symbol, Style style, Size size,
                       QWidget *parent)
    : FocusRingButton(parent)
    , m_symbol(symbol)
    , m_style(style)
    , m_size(size)
    , m_hover(new HoverState(this, hoverDurationMs, QEasingCurve::OutCubic))
{
    // The title is kept as the button's own text, which title() reads back.
    QAbstractButton::setText(title);
    // Takes focus from the keyboard only, not from clicks.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    relayout();
}

PillButton::~PillButton()
{
    // The caster is not the button's child, so it is deleted here. The QPointer is null if the
    // caster went first, and deleting null does nothing.
    delete m_shadowCaster;
}

void PillButton::setTitle(const QString &title)
{
    if (title == text())
        return;
    QAbstractButton::setText(title);
    relayout();
}

void PillButton::setSymbol(const std::optional<QString> &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    relayout();
}

void PillButton::setPillStyle(Style style)
{
    if (style == m_style)
        return;
    m_style = style;
    relayout();
}

void PillButton::setPillSize(Size size)
{
    if (size == m_size)
        return;
    m_size = size;
    relayout();
}

void PillButton::setDisabledOpacity(qreal opacity)
{
    // Only a repaint is needed; the size does not depend on opacity.
    if (opacity == m_disabledOpacity)
        return;
    m_disabledOpacity = opacity;
    update();
}

void PillButton::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    // Clears a press held when loading starts, so the 0.8 pressed opacity does not stay.
    if (loading)
        setDown(false);
    updateSpinner();
    // The spinner takes the symbol's place, so a button without a symbol grows by the icon and
    // gap.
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
        // Outline is the one style with a stroke and no fill.
        return {hovering ? Organic::accent700 : Organic::text, none, hovering ? Organic::accent : Organic::neutral400};
    case Style::Sage:
        return {Qt::white, hovering ? Organic::sage600 : Organic::accent2, none};
    case Style::Ghost:
        return {Organic::accent700, hovering ? Organic::accent100 : none, none};
    }
    // Reached only for a value outside the enum.
    return {Organic::text, none, none};
}

bool PillButton::castsShadow(Style style)
{
    // Only Accent and Ink cast a shadow; hasShadow() can override this.
    return style == Style::Accent || style == Style::Ink;
}

QFont PillButton::titleFont() const
{
    // Regular breaks out of the switch to the default below; padding() does the same.
    switch (m_size) {
    case Size::Compact:
        return m_style == Style::Ink ? OrganicFont::fixedHeading(13) : OrganicFont::fixedBody(12.5, QFont::Bold);
    case Size::Regular:
        break;
    case Size::Large:
        return m_style == Style::Ink ? OrganicFont::fixedHeading(15) : OrganicFont::fixedBody(14.5, QFont::Bold);
    }
    return m_style == Style::Ink ? OrganicFont::fixedHeading(14.5) : OrganicFont::fixedBody(13.5, QFont::Bold);
}

QMargins PillButton::padding() const
{
    switch (m_size) {
    case Size::Compact:
        return {14, 8, 14, 8};
    case Size::Regular:
        break;
    case Size::Large:
        return {24, 15, 24, 15};
    }
    return {20, 12, 20, 12};
}

// The small sizes keep room for their shadow inside themselves. A large button lines up with the
// fields of its column, so its deeper shadow is drawn from outside (see OrganicShadowCaster).
QMargins PillButton::shadowRoom() const
{
    // Large buttons get no inner room because their caster draws outside. Buttons without a shadow
    // need none.
    if (m_size == Size::Large || !hasShadow())
        return {};
    return OrganicShadow::margins(Organic::shadowSm);
}

QRectF PillButton::capsuleRect() const
{
    // The capsule is painted and hit-tested in this inner rectangle.
    return QRectF(rect()).marginsRemoved(shadowRoom());
}

QSize PillButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const bool leading = m_loading || m_symbol.has_value();
    // For example, a Regular button with a 60.3-pixel title and a symbol gets 60.3 + 14 + 7 = 81.3
    // pixels, rounded up to 82. Padding adds 40 across and 24 down.
    const qreal content = metrics.horizontalAdvance(text()) + (leading ? iconSize() + iconSpacing : 0);
    const qreal lineHeight = std::max(metrics.height(), iconSize());
    const QMargins pad = padding();
    const QMargins room = shadowRoom();
    return {int(std::ceil(content)) + pad.left() + pad.right() + room.left() + room.right(),
            int(std::ceil(lineHeight)) + pad.top() + pad.bottom() + room.top() + room.bottom()};
}

QSize PillButton::minimumSizeHint() const
{
    // A large button takes the width its column gives it.
    return m_size == Size::Large ? QSize(0, sizeHint().height()) : sizeHint();
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An enabled, pressed button draws at 0.8. Otherwise opacity() gives 1 or the dimmed value.
    painter.setOpacity(isEnabled() && isDown() ? 0.8 : opacity());

    const Colors rest = colors(m_style, false);
    const Colors hover = colors(m_style, true);
    const Colors scheme{blend(rest.foreground, hover.foreground, m_hover->progress()),
                        blend(rest.background, hover.background, m_hover->progress()),
                        blend(rest.stroke, hover.stroke, m_hover->progress())};
    const QRectF capsule = capsuleRect();
    // Compact and regular shadows are painted by the surface; a large button's shadow comes from
    // its caster.
    const bool roomShadow = hasShadow() && m_size != Size::Large;
    // The 1.5-pixel stroke shows only where the style's stroke is not transparent.
    OrganicSurface{scheme.background, scheme.stroke, 1.5, OrganicSurface::capsule,
                   roomShadow ? Organic::shadowSm : Organic::Shadow::none()}
        .paint(painter, capsule);

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const QMargins pad = padding();
    const QRectF content = capsule.marginsRemoved(QMarginsF(pad));
    // A symbol OrganicIcon does not have draws no icon, and the title is centred alone.
    const bool leading = m_loading || (m_symbol && OrganicIcon::has(*m_symbol));
    const qreal icon = iconSize();
    const qreal available = content.width() - (leading ? icon + iconSpacing : 0);
    // Clamped at zero, so a very narrow large button still passes a valid width to the elision.
    const QString title = metrics.elidedText(text(), Qt::ElideRight, std::max<qreal>(available, 0));
    const qreal width = (leading ? icon + iconSpacing : 0) + metrics.horizontalAdvance(title);
    // Centres icon, gap and title as one run; a content centre of 100 and a width of 81 give x =
    // 59.5.
    qreal x = content.center().x() - width / 2;

    if (leading) {
        const QRectF box(x, content.center().y() - icon / 2, icon, icon);
        if (m_loading) {
            // With no spinner animation yet, the phase is 0.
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
    painter.drawText(QRectF(x, content.top(), content.right() - x + 1, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    // FocusRingButton decides whether the ring is drawn.
    paintFocusRing(painter, capsule, OrganicSurface::capsule);
}

bool PillButton::hitButton(const QPoint &pos) const
{
    // Nothing hits while loading, and the shadow room outside the capsule never does.
    return !m_loading && capsuleRect().contains(pos);
}

void PillButton::keyPressEvent(QKeyEvent *event)
{
    if (m_loading) {
        // The ignored key goes on to the parent, so Space and similar keys cannot press a loading
        // button.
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
    // The spinner should run only while the button is loading and visible, so show and hide events
    // call this too.
    ActivitySpinner::drive(this, m_spinner, m_loading && isVisible());
}

void PillButton::relayout()
{
    const bool large = m_size == Size::Large;
    // Large buttons stretch to their column's width; the other sizes stay at their size hint.
    setSizePolicy(large ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (large && hasShadow()) {
        // The caster is created once and kept. A later change of size or style only empties its
        // shadows.
        if (!m_shadowCaster)
            m_shadowCaster = new OrganicShadowCaster(this, casterCapsuleRadius);
        m_shadowCaster->setShadows({Organic::shadowMd});
    } else if (m_shadowCaster) {
        m_shadowCaster->setShadows({});
    }
    // The size hint depends on size, style, title, symbol and loading.
    updateGeometry();
    update();
}
