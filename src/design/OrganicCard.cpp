#include "design/OrganicCard.h"

#include "design/OrganicShadowCaster.h"
#include "design/OrganicSurface.h"

#include <QMoveEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

OrganicCard::OrganicCard(const QColor &background, qreal radius, qreal padding, const Organic::Shadow &shadow,
                         QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_background(background)
    , m_radius(radius)
    , m_padding(padding)
    , m_shadow(shadow)
    , m_layout(new QVBoxLayout(this))
    , m_caster(new OrganicShadowCaster(this, radius))
{
    const int inset = int(std::lround(padding));
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A card paints its own fill: shadows of cards inside it are drawn on it.
    setProperty(OrganicShadowCaster::groundProperty, true);
    updateShadows();
    if (content)
        m_layout->addWidget(content);
}

OrganicCard::~OrganicCard()
{
    // The caster is a child of the card's ground, not of the card; it goes with the card all the same.
    delete m_caster;
}

void OrganicCard::setBackground(const QColor &background)
{
    m_background = background;
    update();
}

void OrganicCard::setShadow(const Organic::Shadow &shadow)
{
    m_shadow = shadow;
    updateShadows();
}

HoverLift *OrganicCard::setHoverLift(bool enabled)
{
    if (enabled && !m_hoverLift) {
        m_hoverLift = HoverLift::attach(this);
    } else if (!enabled && m_hoverLift) {
        delete m_hoverLift;
        m_hoverLift = nullptr;
        applyLift(0, Organic::Shadow::none());
    }
    return m_hoverLift;
}

QRectF OrganicCard::cardRect() const
{
    return QRectF(rect());
}

void OrganicCard::applyLift(qreal offsetY, const Organic::Shadow &shadow)
{
    m_liftOffset = offsetY;
    m_liftShadow = shadow;
    updateShadows();
    placeLifted();
}

void OrganicCard::updateShadows()
{
    if (m_caster)
        m_caster->setShadows({m_liftShadow, m_shadow});
}

void OrganicCard::placeLifted()
{
    // Only a shown card moves: a hidden one would hear of the move later and take it for its
    // layout's doing.
    const int lift = isVisible() ? int(std::lround(m_liftOffset)) : 0;
    if (lift == m_appliedLift)
        return;
    const QPoint rest = pos() - QPoint(0, m_appliedLift);
    m_placing = true;
    move(rest + QPoint(0, lift));
    m_placing = false;
    m_appliedLift = lift;
}

void OrganicCard::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_placing)
        return;
    // Someone else (the layout) placed the card: that is its rest position now.
    m_appliedLift = 0;
    placeLifted();
}

void OrganicCard::hideEvent(QHideEvent *event)
{
    if (m_appliedLift != 0) {
        m_placing = true;
        move(pos() - QPoint(0, m_appliedLift));
        m_placing = false;
        m_appliedLift = 0;
    }
    QWidget::hideEvent(event);
}

void OrganicCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OrganicSurface{m_background, Qt::transparent, 0, m_radius, Organic::Shadow::none()}.paint(painter, cardRect());
}
