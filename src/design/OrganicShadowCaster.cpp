#include "design/OrganicShadowCaster.h"

#include "design/OrganicShadow.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

OrganicShadowCaster::OrganicShadowCaster(QWidget *target, qreal cornerRadius)
    : m_target(target)
    , m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    rewire();
}

void OrganicShadowCaster::setShadows(const QList<Organic::Shadow> &shadows)
{
    m_shadows = shadows;
    follow();
    update();
}

void OrganicShadowCaster::setCornerRadius(qreal cornerRadius)
{
    m_cornerRadius = cornerRadius;
    update();
}

QWidget *OrganicShadowCaster::groundFor(const QWidget *target)
{
    for (QWidget *ancestor = target ? target->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (ancestor->isWindow() || ancestor->autoFillBackground() || ancestor->property(groundProperty).toBool())
            return ancestor;
    }
    return nullptr;
}

QMargins OrganicShadowCaster::room() const
{
    QMargins room;
    for (const Organic::Shadow &shadow : m_shadows)
        room = OrganicShadow::unite(room, OrganicShadow::margins(shadow));
    return room;
}

void OrganicShadowCaster::rewire()
{
    for (const QPointer<QWidget> &link : std::as_const(m_chain)) {
        if (link)
            link->removeEventFilter(this);
    }
    m_chain.clear();
    if (!m_target)
        return;
    QWidget *ground = groundFor(m_target);
    // The ground is watched too: a parentless container is ground only until it gets a parent.
    for (QWidget *link = m_target; link; link = link->parentWidget()) {
        link->installEventFilter(this);
        m_chain.append(link);
        if (link == ground)
            break;
    }
    if (parentWidget() != ground) {
        // Reparenting hides a widget; follow() shows it again where it belongs.
        setParent(ground);
    }
    follow();
}

bool OrganicShadowCaster::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        rewire();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void OrganicShadowCaster::follow()
{
    QWidget *ground = parentWidget();
    const bool casts = std::any_of(m_shadows.begin(), m_shadows.end(), OrganicShadow::isVisible);
    // Never shown without a parent: it would become a window of its own.
    if (!m_target || !ground || !casts || !m_target->isVisibleTo(ground)) {
        hide();
        return;
    }
    const QRect target(m_target->mapTo(ground, QPoint(0, 0)), m_target->size());
    // A container between the target and the ground cuts the target off at its edges (a page
    // sliding into a card, say); the shadow of a target not wholly in view would float beside it.
    for (QWidget *link = m_target->parentWidget(); link && link != ground; link = link->parentWidget()) {
        if (!QRect(link->mapTo(ground, QPoint(0, 0)), link->size()).contains(target)) {
            hide();
            return;
        }
    }
    const QMargins around = room();
    m_shape = QRectF(QPointF(around.left(), around.top()), QSizeF(target.size()));
    setGeometry(target.marginsAdded(around));
    lower();
    show();
    update();
}

void OrganicShadowCaster::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal corner = std::min(m_cornerRadius, std::min(m_shape.width(), m_shape.height()) / 2);
    for (const Organic::Shadow &shadow : m_shadows)
        OrganicShadow::paint(painter, m_shape, corner, shadow);
}
