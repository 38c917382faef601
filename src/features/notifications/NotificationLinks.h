#pragma once

#include "app/AppDestination.h"
#include "model/AccountRecords.h"

#include <QString>

#include <optional>

// What a notification leads to and how it looks, from the record alone: no state, no call.
namespace NotificationLinks {

// The screen `actionUrl` names, by its path before the first "?" (leading "?"s skipped). Only
// relative service paths are understood, case-sensitively and with an id of ASCII letters,
// digits, "_" and "-": anything else (an absolute address, a percent-escape, a fragment) leads
// nowhere rather than somewhere unintended.
std::optional<DetailRoute> detailRoute(const OrvaneNotification &notification);
// The icon of its kind; "bell.fill" for any kind not known here.
QString symbolName(const OrvaneNotification &notification);
// The link line of a row; empty when the notification leads nowhere.
QString routeLabel(const std::optional<DetailRoute> &route);
// Unread as the list counts it: neither a read time nor the read flag. (The sidebar's badge
// looks at the read time alone.)
bool isUnread(const OrvaneNotification &notification);

} // namespace NotificationLinks
