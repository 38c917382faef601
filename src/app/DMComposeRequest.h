#pragma once

#include "model/CommunityRecords.h"

#include <QUuid>

#include <optional>

// What makes the messages screen show its new-message sheet. Every request carries an id of its
// own, so asking again for the same person shows the sheet anew; no recipient lets the student
// pick one.
struct DMComposeRequest
{
    QUuid id = QUuid::createUuid();
    std::optional<CommunityPerson> recipient;

    friend bool operator==(const DMComposeRequest &a, const DMComposeRequest &b) { return a.id == b.id; }
};
