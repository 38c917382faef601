/*
 * Reads exactly the measured size from an open file, and reports a failed read or a changed size.
 */
#include "support/WholeFileRead.h"

#include <QFile>

std::variant<QByteArray, WholeFileReadFailure> readWholeFile(QFile &file, qint64 size)
{
    QByteArray bytes(size + 1, Qt::Uninitialized);
    const qint64 read = file.read(bytes.data(), size + 1);
    if (read < 0)
        return WholeFileReadFailure::ReadError;
    if (read != size)
        return WholeFileReadFailure::ChangedSize;
    // Drops the spare byte, so the result holds exactly `size` bytes.
    bytes.truncate(size);
    return bytes;
}
