#pragma once

#include "design/OrganicCard.h"

// A card that is one button: a click anywhere on it (empty space included) or Return/Space while
// it has focus runs its action. A disabled card takes no click.
class CardButton : public OrganicCard
{
    Q_OBJECT

public:
    CardButton(const QColor &background, qreal radius, QMargins padding, const Organic::Shadow &shadow,
               QWidget *parent = nullptr);

    // Runs the action, as a click does; nothing while disabled.
    void click();

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_pressed = false;
};
