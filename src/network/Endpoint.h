#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct QueryItem
{
    QString name;
    std::optional<QString> value;
};

// One service call, described by its caller and handed to APIClient.
struct Endpoint
{
    // Below the service base URL, no leading slash; "/" separates segments. Texts that come
    // from outside (ids) go in through segment(), so they stay one segment whatever they hold.
    QString path;
    QString method = QStringLiteral("GET");
    std::vector<QueryItem> query;
    std::optional<QByteArray> body; // JSON, already encoded
    double timeout = 30;            // seconds
    bool isAuthRoute = false;       // no bearer token, no refresh on 401

    // `text` percent-encoded as a single path segment: a "/" in an id cannot add a segment,
    // and "?" or "#" cannot start a query or fragment.
    static QString segment(const QString &text);
};
