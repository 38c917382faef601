#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

// How much memory this process holds, read from /proc/self: for tests that show a large input is
// refused or streamed rather than held whole.
namespace ResidentMemory {

// A field of /proc/self/status ("VmRSS:", "VmHWM:"), in kB; -1 when it cannot be read.
inline qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).simplified().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak resident size (VmHWM) over from the resident size of now.
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace ResidentMemory
