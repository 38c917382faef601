/*
 * Animates its maximum height from a given height to the held widget's preferred one, clipping the
 * content meanwhile; once the animation finishes, the cap is lifted so layouts size it freely.
 */
#include "features/library/EasedHeight.h"

#include "design/OrganicMotion.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

EasedHeight::EasedHeight(QWidget *inner, int durationMs, QWidget *parent)
    : QWidget(parent)
    , m_inner(inner)
    , m_motion(new QVariantAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_inner, 0, Qt::AlignTop);
    m_motion->setObjectName(QStringLiteral("easedHeightMotion"));
    m_motion->setDuration(durationMs);
    m_motion->setEasingCurve(OrganicMotion::easeOut());
    connect(m_motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &height) { setMaximumHeight(height.toInt()); });
    connect(m_motion, &QVariantAnimation::finished, this, [this] { setMaximumHeight(QWIDGETSIZE_MAX); });
}

void EasedHeight::easeFrom(int fromHeight)
{
    // Prefers height-for-width at the current width so wrapped text gets its real height; before
    // any layout, with width 0, the size hint is used instead.
    const int target =
        m_inner->hasHeightForWidth() && width() > 0 ? m_inner->heightForWidth(width()) : m_inner->sizeHint().height();
    m_motion->stop();
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (fromHeight == target)
        return;
    m_motion->setStartValue(fromHeight);
    m_motion->setEndValue(target);
    m_motion->start();
}
