#pragma once

#include "design/Organic.h"

#include <QObject>
#include <QPointer>

class HoverState;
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
    ~HoverLift() override;
    // Lifts a widget that is its own target; the HoverLift lives as long as the widget.
    template<class W> static HoverLift *attach(W *widget) { return new HoverLift(widget, widget); }

    bool isHovering() const;
    // What the pointer does; also for tests, which have no pointer to move.
    void setHovering(bool hovering);
    // 0 at rest, 1 fully lifted.
    qreal progress() const;
    void setDuration(int milliseconds);

    // The lift and the shadow at a point of the animation.
    static qreal offsetAt(qreal progress);
    static Organic::Shadow shadowAt(qreal progress);

private:
    void apply(qreal progress);

    Target *m_target;
    QPointer<HoverState> m_hover;
};
