#pragma once

#include "design/Organic.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// Draws the shadow of a rounded widget from outside it. A widget cannot paint beyond its own
// rectangle, and a card that kept room for its shadow inside itself would no longer line up with
// the column it sits in; a shadow drawn by the card's parent would be cut off at the parent's
// edges, which in a tight row of cards are the cards' own edges.
//
// So the shadow is drawn on the card's ground: the nearest ancestor that paints a background of
// its own (a window, a widget that fills its background, or one that declares itself ground with
// the property "organicGround"). The caster is the ground's bottom-most child and shows through
// the transparent containers in between; it follows the target's position, size and visibility
// relative to the ground, through every container on the way, and hides while a container on the
// way cuts the target off. It takes no mouse input.
class OrganicShadowCaster : public QWidget
{
    Q_OBJECT

public:
    // The property a painted container sets to have shadows drawn on it rather than beneath it.
    static constexpr const char *groundProperty = "organicGround";

    OrganicShadowCaster(QWidget *target, qreal cornerRadius);

    // Drawn in order, each under the next.
    void setShadows(const QList<Organic::Shadow> &shadows);
    QList<Organic::Shadow> shadows() const { return m_shadows; }
    void setCornerRadius(qreal cornerRadius);
    QWidget *target() const { return m_target; }

    // Where a shadow of `target` is drawn; null when it has no such ancestor.
    static QWidget *groundFor(const QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rewire();
    void follow();
    QMargins room() const;

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_chain; // the target and its ancestors up to the ground
    qreal m_cornerRadius;
    QList<Organic::Shadow> m_shadows;
    QRectF m_shape; // the target's rectangle in the caster
};
