#pragma once

#include "design/Organic.h"

#include <QObject>

class QVariantAnimation;
class QWidget;

// Lifts a card under the pointer: it rises 2 points and its shadow deepens from the small to the
// medium preset, eased out over 0.2 seconds both ways. The lifted widget draws itself; it takes
// part by implementing Target.
class HoverLift : public QObject
{
    Q_OBJECT

public:
    class Target
    {
    public:
        virtual ~Target() = default;
        // Draw the shape `offsetY` points from its rest position (negative is up) with `shadow`.
        virtual void applyLift(qreal offsetY, const Organic::Shadow &shadow) = 0;
    };

    static constexpr qreal liftDistance = 2;
    static constexpr int defaultDurationMs = 200;

    // Watches the pointer over `widget` and lifts it through `target` (usually the same object).
    HoverLift(QWidget *widget, Target *target);
    // Lifts a widget that is its own target; the HoverLift lives as long as the widget.
    template<class W> static HoverLift *attach(W *widget) { return new HoverLift(widget, widget); }

    bool isHovering() const { return m_hovering; }
    // What the pointer does; also for tests, which have no pointer to move.
    void setHovering(bool hovering);
    // 0 at rest, 1 fully lifted.
    qreal progress() const { return m_progress; }
    void setDuration(int milliseconds);

    // The lift and the shadow at a point of the animation.
    static qreal offsetAt(qreal progress);
    static Organic::Shadow shadowAt(qreal progress);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(qreal progress);

    Target *m_target;
    QVariantAnimation *m_animation;
    bool m_hovering = false;
    qreal m_progress = 0;
};
