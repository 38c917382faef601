#pragma once

#include <QObject>

// The application's setting to reduce motion: with it on, screens show the end of an animation
// at once (rings, bars, spinning icons). Linux desktops give Qt 6.4 no such accessibility
// setting, so it is the application's own, kept in its settings under
// "local.qovi.orvane.reduce-motion".
class MotionSettings : public QObject
{
    Q_OBJECT

public:
    static MotionSettings &instance();

    bool reduceMotion() const { return m_reduceMotion; }
    // Kept for the next start as well.
    void setReduceMotion(bool on);

Q_SIGNALS:
    void reduceMotionChanged(bool on);

private:
    MotionSettings();

    bool m_reduceMotion = false;
};
