#pragma once

#include "design/media/ZoomModel.h"

#include <QPointF>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QTimer;
class QVariantAnimation;

// The figure sheet's canvas: it shows its content filling the canvas, magnified around the
// centre and moved by the pan offset of its ZoomModel. A pinch (touchpad gesture, Qt's pinch
// gesture, or a sequence of wheel steps, with or without Ctrl, from its first step to a pause or
// the touchpad's end of scrolling) zooms, a drag pans, a double click toggles the zoom, and the
// − / + buttons in the corner step it. The end of a pinch, the double click and the steps settle
// with a short spring, or at once when reduce motion is on; a running pinch and a drag follow the
// pointer directly.
class ZoomCanvas : public QWidget
{
    Q_OBJECT

public:
    // A drag starts once the pointer has moved this far from where it was pressed.
    static constexpr qreal dragThreshold = 4;

    // `content` becomes the canvas's child.
    ZoomCanvas(QWidget *content, bool reduceMotion, QWidget *parent = nullptr);

    // The − / + buttons and the percentage; a viewer with no room for them turns them off, and
    // the pinch, the wheel and the double click still zoom.
    void setStepControlsShown(bool shown);

    const ZoomModel &model() const { return m_model; }
    // The zoom and offset drawn now, which trail the model while a settle animates.
    qreal shownScale() const { return m_shownScale; }
    QPointF shownOffset() const { return m_shownOffset; }
    QWidget *content() const { return m_content; }
    QAbstractButton *zoomOutButton() const { return m_zoomOut; }
    QAbstractButton *zoomInButton() const { return m_zoomIn; }
    QLabel *percentLabel() const { return m_percent; }

Q_SIGNALS:
    // The model settled after a pinch, a double click or a step; `animated` tells whether the
    // picture moves there with the spring or jumps.
    void settled(bool animated);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QSizeF canvasSize() const { return QSizeF(size()); }
    void pinch(qreal magnification);
    void endPinch();
    // The wheel sequence under way ends as its pinch.
    void endWheel();
    // Applies `change` to the model and moves the picture there, animated unless reduce motion.
    template<class Change> void settle(Change change);
    // Shows the model's state at once, stopping a settle under way.
    void follow();
    void place(qreal scale, const QPointF &offset);
    void layoutControls();
    void updateControls();

    ZoomModel m_model;
    bool m_reduceMotion;
    QWidget *m_content;
    QWidget *m_controls;
    QAbstractButton *m_zoomOut;
    QAbstractButton *m_zoomIn;
    QLabel *m_percent;
    QVariantAnimation *m_animation;
    qreal m_shownScale = 1;
    QPointF m_shownOffset;
    qreal m_fromScale = 1;
    QPointF m_fromOffset;

    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    bool m_pinching = false;
    qreal m_nativeMagnification = 1;
    QTimer *m_wheelPause;
    bool m_wheeling = false;
    qreal m_wheelMagnification = 1;
};
