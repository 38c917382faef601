#pragma once

#include <QEasingCurve>
#include <QObject>

class QVariantAnimation;
class QWidget;

// How far a control's look has come between its off look (0) and its on look (1). A change glides
// there over the duration while the control is on screen, starting from where the look is, so a
// change of mind half-way turns back from there; a hidden control, or a duration of 0, is there at
// once. The control is repainted at every step.
class OnOffProgress : public QObject
{
    Q_OBJECT

public:
    OnOffProgress(QWidget *widget, bool on, int durationMs, const QEasingCurve &easing);
    // With the design's standard ease-out.
    OnOffProgress(QWidget *widget, bool on, int durationMs);

    bool isOn() const { return m_on; }
    // False when the state already was `on`.
    bool setOn(bool on);
    qreal value() const { return m_value; }
    int duration() const { return m_durationMs; }
    void setDuration(int milliseconds);

Q_SIGNALS:
    void valueChanged(qreal value);

private:
    void apply(qreal value);

    QWidget *m_widget;
    bool m_on;
    qreal m_value;
    int m_durationMs;
    QEasingCurve m_easing;
    // Made on the first glide: most controls of a long list never glide.
    QVariantAnimation *m_animation = nullptr;
};
