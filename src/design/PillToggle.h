#pragma once

#include "design/FocusRingButton.h"

class OnOffProgress;

// A capsule choice chip for filters, tabs and choices. A click emits clicked(); the chip does not
// switch itself: its owner decides and calls setOn(), and the colours cross-fade over 0.2 s.
class PillToggle : public FocusRingButton
{
    Q_OBJECT

public:
    static constexpr int defaultDurationMs = 200;

    PillToggle(const QString &label, bool isOn = false, QWidget *parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    void setLabel(const QString &label);
    // 0 fully off, 1 fully on; between the two while the colours fade.
    qreal onProgress() const;
    void setDuration(int milliseconds);

    QFont labelFont() const;
    QColor textColor() const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;

private:
    QRectF capsuleRect() const;

    OnOffProgress *m_progress;
};
