#pragma once

#include "design/FocusRingButton.h"

#include <QColor>

class OnOffProgress;

// An on/off switch: a capsule track with a round knob that slides to the on side, the track
// taking the tint there. The label (a widget of the caller's) sits beside it; clicking the switch
// flips it and announces the new state with toggled(). Space flips it when it has focus.
class Switch : public FocusRingButton
{
    Q_OBJECT

public:
    static constexpr int durationMs = 160;
    static constexpr QSize trackSize{38, 22};

    explicit Switch(bool isOn = false, const QColor &tint = QColor(), QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    // A change the owner makes; not announced back through toggled() when it changes nothing.
    void setOn(bool on);
    QColor tint() const { return m_tint; }
    // 0 fully off, 1 fully on; between the two while the knob slides.
    qreal onProgress() const;
    QColor trackColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint;
    OnOffProgress *m_progress;
};
