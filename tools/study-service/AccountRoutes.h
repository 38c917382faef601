#pragma once

#include "Router.h"
#include "StudyState.h"

namespace studyservice {

// The signed-in student's own things: profile, push devices, notifications and plan summary.
class AccountRoutes
{
public:
    explicit AccountRoutes(StudyState &state);

    void registerRoutes(Router &router);

private:
    Reply me(RouteCall &call);
    Reply patchMe(RouteCall &call);
    Reply putProfile(RouteCall &call);
    Reply registerPushDevice(RouteCall &call);
    Reply unregisterPushDevice(RouteCall &call);
    Reply notifications(RouteCall &call);
    Reply markNotificationRead(RouteCall &call);
    Reply billingSummary(RouteCall &call);

    // Callers hold the state's mutex. A token can outlive its user only across a reset.
    User &currentUser(const RouteCall &call);
    static std::string validatedName(const std::string &name);

    StudyState &m_state;
};

} // namespace studyservice
