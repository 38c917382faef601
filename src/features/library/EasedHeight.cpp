#include "features/library/EasedHeight.h"

#include "design/OrganicMotion.h"

#include <QEvent>
#include <QTimer>
#include <QVariantAnimation>

EasedHeight::EasedHeight(QWidget *inner, int durationMs, QWidget *parent)
    : QWidget(parent)
    , m_inner(inner)
    , m_motion(new QVariantAnimation(this))
{
    m_inner->setParent(this);
    m_inner->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_motion->setObjectName(QStringLiteral("easedHeightMotion"));
    m_motion->setDuration(durationMs);
    m_motion->setEasingCurve(OrganicMotion::easeOut());
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this] { updateGeometry(); });
    connect(m_motion, &QVariantAnimation::finished, this, [this] { updateGeometry(); });
}

void EasedHeight::easeFrom(int fromHeight)
{
    const int target = innerHeight(width());
    m_motion->stop();
    if (fromHeight == target)
        return;
    m_motion->setStartValue(fromHeight);
    m_motion->setEndValue(target);
    m_motion->start();
    updateGeometry();
}

int EasedHeight::innerHeight(int width) const
{
    if (m_inner->hasHeightForWidth() && width > 0)
        return m_inner->heightForWidth(width);
    return m_inner->sizeHint().height();
}

int EasedHeight::heightForWidth(int width) const
{
    if (m_motion->state() == QAbstractAnimation::Running)
        return m_motion->currentValue().toInt();
    return innerHeight(width);
}

QSize EasedHeight::sizeHint() const
{
    return {m_inner->sizeHint().width(), heightForWidth(width())};
}

QSize EasedHeight::minimumSizeHint() const
{
    return {m_inner->minimumSizeHint().width(), heightForWidth(width())};
}

bool EasedHeight::eventFilter(QObject *watched, QEvent *event)
{
    // The held widget is in no layout of ours: its changes of size reach us only as its own
    // layout's requests, which it handles first.
    if (watched == m_inner && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] {
            placeInner();
            updateGeometry();
        });
    return QWidget::eventFilter(watched, event);
}

void EasedHeight::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeInner();
}

void EasedHeight::placeInner()
{
    m_inner->setGeometry(0, 0, width(), innerHeight(width()));
}
