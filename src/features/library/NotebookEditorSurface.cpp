#include "features/library/NotebookEditorSurface.h"

// Out of line, so the class's type information lives in this library alone and a page made by
// the loaded module is the same type here.
NotebookEditorSurface::~NotebookEditorSurface() = default;
