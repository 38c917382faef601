#pragma once

#include "design/RoundIconButton.h"

// The round symbol button of the direct-message views (compose, send, a conversation's
// actions): a hover fill, the symbol at 0.42 of the circle, and, while disabled, no shadow.
class DMCircleButton : public RoundIconButton
{
    Q_OBJECT

public:
    DMCircleButton(const QString &symbol, qreal size, const QColor &background, const QColor &hoverBackground,
                   const QColor &foreground, const Organic::Shadow &shadow,
                   const std::optional<QString> &help = std::nullopt, QWidget *parent = nullptr);
};
