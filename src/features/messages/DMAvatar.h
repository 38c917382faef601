#pragma once

#include "model/CommunityRecords.h"

#include <optional>

class QWidget;

// A person's avatar in the direct-message views, or the AI correspondent's sparkles mark (which
// wins over whatever person the thread carries). Without a person: "?" on the colours of "?".
QWidget *dmAvatar(const std::optional<CommunityPerson> &person, bool isOrvaneIntelligence, qreal size, bool online,
                  QWidget *parent = nullptr);
