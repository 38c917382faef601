/*
 * Sends a profile patch as a PATCH to "me" and decodes the answer as the updated OrvaneUser.
 */
#include "network/OrvaneAPI/Profile.h"

#include "network/OrvaneAPI.h"

namespace OrvaneAPI {

Endpoint Endpoints::updateProfile(const ProfilePatch &patch)
{
    return makeEndpointWithBody(QStringLiteral("me"), patchMethod, patch);
}

QCoro::Task<OrvaneUser> updateProfile(ProfilePatch patch)
{
    return APIClient::shared().send<OrvaneUser>(Endpoints::updateProfile(patch));
}

} // namespace OrvaneAPI
