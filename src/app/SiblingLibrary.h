#pragma once

#include <QString>

// The libraries loaded after start-up (the areas' screens, the notebook editor's web page) sit in
// the folder of the libraries that load them, in the build tree and installed alike.
namespace SiblingLibrary {

// The path of `fileName` in the folder of the library (or program) whose code or data holds
// `anchor`: pass the address of something of the caller's own file.
QString path(const void *anchor, const char *fileName);

} // namespace SiblingLibrary
