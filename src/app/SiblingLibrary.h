#pragma once

#include <QFunctionPointer>
#include <QString>

// The libraries loaded after start-up (the areas' screens, the notebook editor's web page) sit in
// the folder of the libraries that load them, in the build tree and installed alike.
namespace SiblingLibrary {

// The path of `fileName` in the folder of the library (or program) whose code or data holds
// `anchor`: pass the address of something of the caller's own file.
QString path(const void *anchor, const char *fileName);

// The function `entryName` of the library at `path`, which stays loaded for good: what its code
// made outlives any handle. Null, with the reason in `error`, when the library cannot be loaded
// or lacks the entry.
QFunctionPointer entry(const QString &path, const char *entryName, QString *error = nullptr);

} // namespace SiblingLibrary
