#pragma once

// What the Messages area's tests share: the seeded student and two of her threads, and how a test
// reads the inbox.

#include "features/messages/DMThreadRow.h"
#include "model/MessageRecords.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

// The signed-in student of the seeded data, and two of her threads.
inline const std::optional<QString> me = QStringLiteral("u_linzhixia");
inline const QString zhou = QStringLiteral("t_zhouyiming");
inline const QString ai = QStringLiteral("t_orvane_ai");

// The thread ids of inbox rows, in order, joined by commas.
inline QString ids(const std::vector<InboxThread> &rows)
{
    QStringList seen;
    for (const InboxThread &row : rows)
        seen << row.thread.id;
    return seen.join(u',');
}

// The inbox row under `root` that shows `threadId`.
inline DMThreadRow *rowOf(QWidget *root, const QString &threadId)
{
    for (DMThreadRow *row : root->findChildren<DMThreadRow *>())
        if (row->row().thread.id == threadId)
            return row;
    return nullptr;
}
