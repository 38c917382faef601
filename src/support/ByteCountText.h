#pragma once

#include <QString>

// A file's size as the screens write it: "3 B", "820 KB", "1.2 MB", "2.35 GB". Units step by
// 1000, as file managers count; kilobytes are whole, megabytes carry one decimal and larger units
// two, with trailing zeros dropped ("1 MB", not "1.0 MB"). A value that rounds up to 1000 of a
// unit is written in the next one.
QString byteCountText(qint64 bytes);
