/*
 * Finds a file in the same folder as the calling library by asking the dynamic loader where an
 * address lives, and loads an entry point from it with QLibrary, which stays loaded afterwards.
 */
#include "app/SiblingLibrary.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace SiblingLibrary {

QString path(const void *anchor, const char *fileName)
{
    Dl_info info{};
    // When the address belongs to no loaded object, only the bare name is returned, and the
    // loader's own search decides where that name resolves.
    if (dladdr(anchor, &info) == 0 || !info.dli_fname)
        return QString::fromLatin1(fileName);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' + QString::fromLatin1(fileName);
}

QFunctionPointer entry(const QString &path, const char *entryName, QString *error)
{
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const QFunctionPointer found = library.load() ? library.resolve(entryName) : nullptr;
    if (!found && error)
        *error = library.errorString();
    return found;
}

} // namespace SiblingLibrary
