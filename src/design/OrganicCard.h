#pragma once

#include "design/HoverLift.h"
#include "design/Organic.h"
#include "design/OrganicShadowCaster.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The rounded card that holds a group of content. It fills the width it is offered and starts its
// content at the left, inset by `padding`. Its shadow is drawn outside it (OrganicShadowCaster), so
// the card's edges line up with the column it sits in. It can be lifted under the pointer
// (`setHoverLift`): then it moves up within its parent, whatever the parent's layout says, and
// goes back when the pointer leaves.
class OrganicCard
    : public QWidget
    , public HoverLift::Target
{
    Q_OBJECT

public:
    OrganicCard(const QColor &background, qreal radius, qreal padding, const Organic::Shadow &shadow,
                QWidget *content = nullptr, QWidget *parent = nullptr);
    ~OrganicCard() override;

    // The card's layout; callers add their content here (or hand one widget to the constructor).
    QVBoxLayout *contentLayout() const { return m_layout; }

    QColor background() const { return m_background; }
    void setBackground(const QColor &background);
    qreal radius() const { return m_radius; }
    qreal padding() const { return m_padding; }
    Organic::Shadow shadow() const { return m_shadow; }
    void setShadow(const Organic::Shadow &shadow);

    // Rises under the pointer with a deeper shadow; the returned object drives it.
    HoverLift *setHoverLift(bool enabled);
    HoverLift *hoverLift() const { return m_hoverLift; }

    // The card's shape.
    QRectF cardRect() const;
    qreal liftOffset() const { return m_liftOffset; }
    // The shadows drawn under the card: the lift's, then the card's own.
    OrganicShadowCaster *shadowCaster() const { return m_caster; }

    void applyLift(qreal offsetY, const Organic::Shadow &shadow) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateShadows();
    void placeLifted();

    QColor m_background;
    qreal m_radius;
    qreal m_padding;
    Organic::Shadow m_shadow;
    QVBoxLayout *m_layout;
    QPointer<OrganicShadowCaster> m_caster;
    HoverLift *m_hoverLift = nullptr;
    qreal m_liftOffset = 0;
    Organic::Shadow m_liftShadow = Organic::Shadow::none();
    int m_appliedLift = 0; // how far the card now stands from where its layout put it
    bool m_placing = false;
};
