/*
 * Checks an outside text and percent-encodes it into exactly one URL path segment.
 */
#include "network/Endpoint.h"

#include "network/APIError.h"

#include <QUrl>

QString Endpoint::segment(const QString &text)
{
    if (text.isEmpty() || text == u"." || text == u"..")
        throw APIError::server(0, QStringLiteral("invalid_path_id"));
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
