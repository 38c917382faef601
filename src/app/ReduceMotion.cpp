#include "app/ReduceMotion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSettings>

namespace {

const QString settingKey = QStringLiteral("local.qovi.orvane.reduce-motion");

// Asked once, at start-up: a portal that does not answer soon is taken as none.
constexpr int portalTimeoutMs = 500;

} // namespace

ReduceMotion::ReduceMotion()
{
    const QSettings settings;
    if (settings.contains(settingKey))
        m_on = settings.value(settingKey, false).toBool();
    else
        m_on = desktopPrefersReducedMotion(QDBusConnection::sessionBus()).value_or(false);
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

std::optional<bool> ReduceMotion::desktopPrefersReducedMotion(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage read = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    // Not started for this question: a desktop without a running portal has no answer to give.
    read.setAutoStartService(false);
    const QDBusMessage reply = bus.call(read, QDBus::Block, portalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Read answers a variant; portals before version 2 wrap it in a second one.
    QVariant value = reply.arguments().constFirst();
    for (int depth = 0; depth < 3 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !value.toBool();
}
