#pragma once

#include <QByteArray>

#include <variant>

class QFile;

// Why a file could not be read whole.
enum class WholeFileReadFailure {
    ReadError,   // the read itself failed (the file's errorString() says why)
    ChangedSize, // another program cut the file short, or added to it, since it was measured
};

// The `size` bytes of an open file, read and never mapped: a mapped file that another program
// cuts short under the copy ends the process (SIGBUS), while a read of it just comes back short.
// One byte beyond `size` is asked for, so a file that grew since it was measured is told too.
std::variant<QByteArray, WholeFileReadFailure> readWholeFile(QFile &file, qint64 size);
