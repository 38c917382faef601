#include "app/SiblingLibrary.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace SiblingLibrary {

QString path(const void *anchor, const char *fileName)
{
    Dl_info info{};
    if (dladdr(anchor, &info) == 0 || !info.dli_fname)
        return QString::fromLatin1(fileName);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' + QString::fromLatin1(fileName);
}

} // namespace SiblingLibrary
