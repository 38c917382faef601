#include "network/Endpoint.h"

#include <QUrl>

QString Endpoint::segment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
