#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

// The arithmetic of the figure sheet's zoom: a zoom factor from 1 to 5 and a pan offset that never
// shows anything beyond the picture's edges. What a pinch, a drag, a double click and the ± steps
// do to them; the canvas only feeds it events and draws what it says. `size` is always the
// canvas's size, which sets the pan limits.
class ZoomModel
{
public:
    static constexpr qreal minimumScale = 1;
    static constexpr qreal maximumScale = 5;
    // Released below this, a pinch springs back to the whole picture; above it a double click
    // returns there.
    static constexpr qreal restThreshold = 1.05;
    static constexpr qreal doubleClickScale = 2.5;
    static constexpr qreal stepSize = 0.5;

    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    qreal storedScale() const { return m_storedScale; }
    QPointF storedOffset() const { return m_storedOffset; }

    // A running pinch that has magnified by `magnification` since it began.
    void pinchChanged(qreal magnification, const QSizeF &size);
    void pinchEnded(const QSizeF &size);
    // A running drag that has moved by `translation` since it began; moves nothing unmagnified.
    void dragChanged(const QPointF &translation, const QSizeF &size);
    void dragEnded(const QSizeF &size);
    // Toggles between the whole picture and a close look.
    void doubleClicked(const QSizeF &size);
    // The ± buttons: `delta` is +stepSize or −stepSize.
    void step(qreal delta, const QSizeF &size);

    bool canZoomOut() const { return m_scale > minimumScale; }
    bool canZoomIn() const { return m_scale < maximumScale; }
    // The zoom in whole percent, e.g. "125%".
    QString percentText() const;

    // `offset` limited so that a picture magnified by `scale` still covers a canvas of `size`.
    static QPointF clampedOffset(const QPointF &offset, qreal scale, const QSizeF &size);

private:
    qreal m_scale = 1;
    qreal m_storedScale = 1;
    QPointF m_offset;
    QPointF m_storedOffset;
};
