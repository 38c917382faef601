#include "app/ReduceMotion.h"

#include <QSettings>

namespace {

const QString settingKey = QStringLiteral("local.qovi.orvane.reduce-motion");

} // namespace

ReduceMotion::ReduceMotion()
{
    m_on = QSettings().value(settingKey, false).toBool();
}

ReduceMotion &ReduceMotion::instance()
{
    static ReduceMotion setting;
    return setting;
}

bool ReduceMotion::isOn()
{
    return instance().m_on;
}

void ReduceMotion::setOn(bool on)
{
    ReduceMotion &setting = instance();
    QSettings().setValue(settingKey, on);
    if (setting.m_on == on)
        return;
    setting.m_on = on;
    Q_EMIT setting.changed(on);
}
