#pragma once

#include <QString>

// Shows a file the student saved in the desktop's file manager: the file selected in its folder
// where the file manager answers org.freedesktop.FileManager1, else the folder opened.
namespace FileReveal {

void reveal(const QString &path);

} // namespace FileReveal
