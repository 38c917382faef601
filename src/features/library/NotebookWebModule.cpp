#include "features/library/NotebookWebModule.h"

#include "app/SiblingLibrary.h"
#include "features/library/NotebookEditorSurface.h"

#include <utility>

namespace {

QString &chosenPath()
{
    static QString path;
    return path;
}

// In the folder of the library this file is built into.
QString besideThisLibrary()
{
    static const char anchor = 0;
    return SiblingLibrary::path(&anchor, NotebookWebModule::fileName);
}

// Loaded once and never unloaded: the web engine cannot be shut down and started again in one
// process. Another path (a test's) is tried on its own.
NotebookWebModule::MakeEditor loadedEntry(QString *error)
{
    static NotebookWebModule::MakeEditor entry = nullptr;
    static QString loadedFrom;
    const QString path = NotebookWebModule::path();
    if (entry && loadedFrom == path)
        return entry;
    const auto found = reinterpret_cast<NotebookWebModule::MakeEditor>(
        SiblingLibrary::entry(path, NotebookWebModule::entryName, error));
    if (!found)
        return nullptr;
    entry = found;
    loadedFrom = path;
    return entry;
}

} // namespace

namespace NotebookWebModule {

QString path()
{
    return chosenPath().isEmpty() ? besideThisLibrary() : chosenPath();
}

void setPath(const QString &path)
{
    chosenPath() = path;
}

NotebookEditorSurface *makeEditor(const QString &initialHtml, int generation, NotebookWebController &controller,
                                  OnChange onChange, QString *error, QWidget *parent)
{
    const MakeEditor make = loadedEntry(error);
    if (!make)
        return nullptr;
    return make(initialHtml, generation, controller, std::move(onChange), parent);
}

} // namespace NotebookWebModule
