/*
 * Each gesture updates the live scale and offset, and the end of a gesture copies them into the
 * stored pair that the next pinch or drag starts from. A pinch multiplies the stored scale and a
 * drag adds to the stored offset. Every result goes through clampedOffset, so the magnified
 * picture still covers the canvas.
 */
#include "design/media/ZoomModel.h"

#include <algorithm>
#include <cmath>

namespace {

qreal clampedComponent(qreal value, qreal extent, qreal scale)
{
    // The offset may run half the overflow each way: width 400 at scale 2 gives limit 200, so x
    // stays within −200…200; at scale 1 the limit is 0.
    const qreal limit = extent * (scale - 1) / 2;
    // Lower bound first, then the upper one.
    return std::min(std::max(value, -limit), limit);
}

} // namespace

QPointF ZoomModel::clampedOffset(const QPointF &offset, qreal scale, const QSizeF &size)
{
    // Unmagnified there is no room to pan, so the offset is zero.
    if (scale <= minimumScale)
        return {};
    return {clampedComponent(offset.x(), size.width(), scale), clampedComponent(offset.y(), size.height(), scale)};
}

void ZoomModel::pinchChanged(qreal magnification, const QSizeF &size)
{
    // The magnification counts from the pinch's start, so it multiplies the stored scale, not the
    // live one: stored 2 and magnification 1.5 give 3; magnification 3 gives 6, clamped to 5.
    m_scale = std::clamp(m_storedScale * magnification, minimumScale, maximumScale);
    // A smaller scale narrows the pan limits, so the kept offset is clamped again.
    m_offset = clampedOffset(m_offset, m_scale, size);
}

void ZoomModel::pinchEnded(const QSizeF &size)
{
    // Released at 1.03 it snaps to 1 and recentres; released at 1.05 it stays.
    if (m_scale < restThreshold) {
        m_scale = minimumScale;
        m_offset = {};
    }
    // Storing the result makes the next pinch multiply from here.
    m_storedScale = m_scale;
    m_offset = clampedOffset(m_offset, m_scale, size);
    m_storedOffset = m_offset;
}

void ZoomModel::dragChanged(const QPointF &translation, const QSizeF &size)
{
    if (m_scale <= minimumScale)
        return;
    // The translation counts from the drag's start, so it is added to the stored offset.
    m_offset = clampedOffset(m_storedOffset + translation, m_scale, size);
}

void ZoomModel::dragEnded(const QSizeF &size)
{
    // Clamped against the current size before it becomes the next drag's start.
    m_offset = clampedOffset(m_offset, m_scale, size);
    m_storedOffset = m_offset;
}

void ZoomModel::doubleClicked(const QSizeF &)
{
    // Live and stored values are set together, so a following pinch or drag starts from the new
    // zoom.
    if (m_scale > restThreshold) {
        m_scale = m_storedScale = minimumScale;
        m_offset = m_storedOffset = {};
    } else {
        // The offset stays: below the threshold it is already within reach of any larger zoom.
        m_scale = m_storedScale = doubleClickScale;
    }
}

void ZoomModel::step(qreal delta, const QSizeF &size)
{
    // Steps add to the live scale and stop at the bounds: 4.8 + 0.5 gives 5.
    m_scale = std::clamp(m_scale + delta, minimumScale, maximumScale);
    m_storedScale = m_scale;
    m_offset = clampedOffset(m_offset, m_scale, size);
    m_storedOffset = m_offset;
}

QString ZoomModel::percentText() const
{
    // Rounded to the nearest whole percent: 1.234 gives "123%".
    return QString::number(std::lround(m_scale * 100)) + u'%';
}
