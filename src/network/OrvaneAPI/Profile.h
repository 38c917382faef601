#pragma once

// The signed-in student's own record. The session saves through it, so it stays with the
// network layer whichever area edits the profile.

#include "model/AccountRecords.h"
#include "network/Endpoint.h"
#include "network/RequestBodies.h"

#include <qcoro/qcorotask.h>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint updateProfile(const ProfilePatch &patch);

} // namespace Endpoints

// Sends only the fields the patch holds.
QCoro::Task<OrvaneUser> updateProfile(ProfilePatch patch);

} // namespace OrvaneAPI
