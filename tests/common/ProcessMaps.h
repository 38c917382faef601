#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Whether a file whose path holds `part` is mapped into this process: which libraries and
// plugins are loaded, read from /proc/self/maps.
inline bool isMapped(const QString &part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return QString::fromLocal8Bit(maps.readAll()).contains(part);
}
