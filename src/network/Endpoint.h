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
    // and "?" or "#" cannot start a query or fragment. An empty text, "." or ".." can never be
    // one segment (QUrl resolves dot segments, "%2E" spelled ones included, so "posts/../likes"
    // would reach "likes"): those throw APIError::server(0, "invalid_path_id"), so nothing is
    // sent. A call that builds its endpoint must hand that error on through its task.
    static QString segment(const QString &text);
};
