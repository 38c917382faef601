#pragma once

#include "design/FocusRingButton.h"
#include "design/Organic.h"

#include <optional>

class HoverState;

// A circular button with a symbol: close buttons, sheet actions. It has no hover effect unless
// its owner gives it a hover fill.
class RoundIconButton : public FocusRingButton
{
    Q_OBJECT

public:
    RoundIconButton(const QString &symbol, const QColor &background, const QColor &foreground, qreal size,
                    const Organic::Shadow &shadow, const std::optional<QString> &help = std::nullopt,
                    QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    qreal diameter() const { return m_size; }
    QColor background() const { return m_background; }
    void setBackground(const QColor &background);
    // The opacity it is drawn with when not pressed; a disabled button is dimmed to
    // disabledOpacity(), 0.45 unless its owner asks for another.
    qreal opacity() const { return isEnabled() ? 1.0 : m_disabledOpacity; }
    qreal disabledOpacity() const { return m_disabledOpacity; }
    void setDisabledOpacity(qreal opacity);
    // The symbol is drawn at 0.4 of the circle's diameter unless its owner asks for another share.
    qreal iconSize() const { return m_size * m_iconFraction; }
    void setIconFraction(qreal fraction);
    // The fill under the pointer while enabled, eased in over 0.15 s; none: no hover look.
    void setHoverBackground(const std::optional<QColor> &background);
    bool isHovering() const;
    // The fill as drawn now: the hover fill's share follows the pointer, never while disabled.
    QColor currentBackground() const;
    // Drops the shadow while disabled, so a dimmed button does not look raised.
    void setShadowWhenDisabled(bool casts);
    bool castsShadow() const { return isEnabled() || m_shadowWhenDisabled; }
    // The circle inside the room kept for the shadow.
    QRectF circleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_symbol;
    QColor m_background;
    QColor m_foreground;
    qreal m_size;
    Organic::Shadow m_shadow;
    qreal m_disabledOpacity = 0.45;
    qreal m_iconFraction = 0.4;
    std::optional<QColor> m_hoverBackground;
    HoverState *m_hover = nullptr;
    bool m_shadowWhenDisabled = true;
};
