#include "features/library/NotebookWebModule.h"

#include "features/library/NotebookEditorSurface.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <utility>

namespace {

QString &chosenPath()
{
    static QString path;
    return path;
}

// The folder of the library this file is built into, whether in the build tree or installed.
QString besideThisLibrary()
{
    static const char anchor = 0;
    Dl_info info{};
    if (dladdr(&anchor, &info) == 0 || !info.dli_fname)
        return QString::fromLatin1(NotebookWebModule::fileName);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' +
           QString::fromLatin1(NotebookWebModule::fileName);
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
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto found =
        library.load() ? reinterpret_cast<NotebookWebModule::MakeEditor>(library.resolve(NotebookWebModule::entryName))
                       : nullptr;
    if (!found) {
        if (error)
            *error = library.errorString();
        return nullptr;
    }
    entry = found;
    loadedFrom = path;
    return entry;
}

} // namespace

namespace NotebookWebModule {

void prepareBeforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString path()
{
    return chosenPath().isEmpty() ? besideThisLibrary() : chosenPath();
}

void setPath(const QString &path)
{
    chosenPath() = path;
}

NotebookEditorSurface *makeEditor(const QString &initialHtml, NotebookWebController &controller,
                                  std::function<void(const QString &)> onChange, QString *error, QWidget *parent)
{
    const MakeEditor make = loadedEntry(error);
    if (!make)
        return nullptr;
    return make(initialHtml, controller, std::move(onChange), parent);
}

} // namespace NotebookWebModule
