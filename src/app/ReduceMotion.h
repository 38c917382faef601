#pragma once

#include <QObject>

// The application's reduce-motion setting: screens replace movement by fades and skip the
// animation of changes while it is on. A setting of the application, kept between runs (the
// desktop offers no such switch that Qt reads).
class ReduceMotion : public QObject
{
    Q_OBJECT

public:
    static ReduceMotion &instance();

    static bool isOn();
    // Saved at once; screens shown now follow from their next change.
    static void setOn(bool on);

Q_SIGNALS:
    void changed(bool on);

private:
    ReduceMotion();
    bool m_on = false;
};
