#pragma once

#include <QObject>

#include <optional>

class QDBusConnection;

// The one reduce-motion setting of the application: while it is on, screens replace movement by
// fades, skip the animation of changes, keep the assistant's dots still, and the streamed answers
// ask the service for no motion ("Prefer: reduced-motion"). Every animation reads isOn(); the
// design's controls, which know nothing of the app, are handed its value by their screens.
//
// The student's own choice (setOn) is kept between runs. Until one is made, the setting starts
// from the desktop's: GNOME's "enable-animations", as the desktop portal reports it over D-Bus,
// and off where no portal answers.
class ReduceMotion : public QObject
{
    Q_OBJECT

public:
    static ReduceMotion &instance();

    static bool isOn();
    // Saved at once; screens shown now follow from their next change.
    static void setOn(bool on);

    // Whether the desktop asks for reduced motion, as the portal on `bus` says
    // (org.freedesktop.portal.Settings, "org.gnome.desktop.interface" "enable-animations"
    // false); none when no portal answers within a moment or its answer is no boolean.
    static std::optional<bool> desktopPrefersReducedMotion(const QDBusConnection &bus);

Q_SIGNALS:
    void changed(bool on);

private:
    ReduceMotion();
    bool m_on = false;
};
