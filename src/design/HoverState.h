#pragma once

#include <QEasingCurve>
#include <QObject>

class OnOffProgress;
class QWidget;

// Whether the pointer is over a control, read from the control's enter and leave events, and how
// far its hover look has come (0 at rest, 1 under the pointer): at once by default, or eased over
// a fade. The control is repainted when either changes, so a control that only looks different
// under the pointer needs nothing more.
class HoverState : public QObject
{
    Q_OBJECT

public:
    explicit HoverState(QWidget *widget, int fadeMs = 0);
    // A fade along `easing` rather than the design's standard ease-out.
    HoverState(QWidget *widget, int fadeMs, const QEasingCurve &easing);

    bool isHovering() const;
    // What the pointer does; also for tests, which have no pointer to move.
    void setHovering(bool hovering);
    qreal progress() const;
    OnOffProgress *fade() const { return m_progress; }

Q_SIGNALS:
    void hoveringChanged(bool hovering);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OnOffProgress *m_progress;
};
