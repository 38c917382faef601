#pragma once

#include "model/MessageRecords.h"

#include <QDateTime>
#include <QString>

#include <vector>

// A transcript cut into runs of messages of one local calendar day, in the transcript's order.
// Only neighbours are joined: a day interrupted by another one (or by a message without a time)
// starts a second run with the same key.
struct DMDayGroup
{
    QString key;   // the start of the day, "unknown" without a readable time
    QString id;    // the key and the run's position: every run has its own identity
    QString label; // "今天", "昨天", a date, or empty for messages without a time
    std::vector<ChatMessage> messages;
};

// "Today" and "yesterday" are those of `now` in the machine's time zone.
std::vector<DMDayGroup> dmDayGroups(const std::vector<ChatMessage> &messages,
                                    const QDateTime &now = QDateTime::currentDateTimeUtc());
