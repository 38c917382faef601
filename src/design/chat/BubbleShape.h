#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of a chat bubble: a rectangle with smooth (continuous-curvature) corners, all of
// radius 26 except the bottom corner on the speaker's side, 8, which marks who speaks. Nothing is
// drawn outside the rectangle.
class BubbleShape
{
public:
    static constexpr qreal radius = 26;
    static constexpr qreal speakerRadius = 8;

    explicit BubbleShape(bool mine)
        : m_mine(mine)
    {}

    bool isMine() const { return m_mine; }
    QPainterPath path(const QRectF &rect) const;

    // A rectangle with a smooth corner of its own radius at each corner, clockwise from the top left.
    static QPainterPath smoothRect(const QRectF &rect, qreal topLeft, qreal topRight, qreal bottomRight,
                                   qreal bottomLeft);

private:
    bool m_mine;
};
