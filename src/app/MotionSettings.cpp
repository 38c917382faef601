/*
 * Keeps the one reduce-motion flag. It is read from QSettings once, when instance() first builds
 * it, and written back on each real change.
 */
#include "app/MotionSettings.h"

#include <QSettings>

namespace {

const QString settingKey = QStringLiteral("local.qovi.orvane.reduce-motion");

} // namespace

MotionSettings &MotionSettings::instance()
{
    static MotionSettings settings;
    return settings;
}

MotionSettings::MotionSettings()
{
    m_reduceMotion = QSettings().value(settingKey, false).toBool();
}

void MotionSettings::setReduceMotion(bool on)
{
    // Setting the same value again neither writes the setting nor emits the signal.
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    QSettings().setValue(settingKey, on);
    Q_EMIT reduceMotionChanged(on);
}
