#pragma once

#include "network/APIClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QStringList>

#include <algorithm>

// The paths of the client's replies as they end, aborted ones included. A test that delayed an
// answer waits here for that reply's end, then reads what came of it: an aborted reply ends at
// once, one still listened to ends with its answer, so the test never guesses how long the
// answer takes. The store that awaited the reply has run on to its next pause by then.
class ReplyLog
{
public:
    ReplyLog()
    {
        QObject::connect(&APIClient::shared().network(), &QNetworkAccessManager::finished, &m_context,
                         [this](QNetworkReply *reply) { m_paths << reply->url().path(); });
    }

    // How many replies of `path` (below the service's base, "/api/v1/dashboard") have ended.
    int ended(const QString &path) const { return int(m_paths.count(path)); }
    // How many replies whose path begins with `prefix` ("/_objects/") have ended.
    int endedUnder(const QString &prefix) const
    {
        return int(std::count_if(m_paths.begin(), m_paths.end(),
                                 [&prefix](const QString &path) { return path.startsWith(prefix); }));
    }

private:
    QObject m_context;
    QStringList m_paths;
};
