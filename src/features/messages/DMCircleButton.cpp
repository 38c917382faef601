/*
 * Sets up a RoundIconButton with the shared look: symbol at 0.42 of the circle, the given hover
 * fill, no shadow while disabled, and a pointing-hand cursor.
 */
#include "features/messages/DMCircleButton.h"

DMCircleButton::DMCircleButton(const QString &symbol, qreal size, const QColor &background,
                               const QColor &hoverBackground, const QColor &foreground, const Organic::Shadow &shadow,
                               const std::optional<QString> &help, QWidget *parent)
    : RoundIconButton(symbol, background, foreground, size, shadow, help, parent)
{
    setIconFraction(0.42);
    setHoverBackground(hoverBackground);
    setShadowWhenDisabled(false);
    setCursor(Qt::PointingHandCursor);
}
