#pragma once

#include "FaultPlan.h"
#include "HoldGates.h"
#include "RequestLog.h"
#include "Router.h"
#include "ScriptedStreams.h"
#include "StreamRegistry.h"
#include "StudyState.h"
#include "TokenRegistry.h"

namespace studyservice {

// The test hooks under /_control: reseeding, planned faults, the request log and shortcuts past
// the sign-in. They answer JSON and never appear in the request log.
class ControlApi
{
public:
    ControlApi(StudyState &state, TokenRegistry &tokens, FaultPlan &faults, HoldGates &holds, RequestLog &log,
               ScriptedStreams &scripted, StreamRegistry &streams);

    void registerRoutes(Router &router);

    // Puts the seeded world back and forgets faults, the log and every issued token; no answer
    // stays held.
    void reset();

private:
    Reply addFault(RouteCall &call);
    Reply addDelay(RouteCall &call);
    Reply release(RouteCall &call);
    // Every AI reply still waiting is due now: the next call that reads the threads settles it.
    Reply aiRepliesDue();
    Reply issueTokens(RouteCall &call);

    StudyState &m_state;
    TokenRegistry &m_tokens;
    FaultPlan &m_faults;
    HoldGates &m_holds;
    RequestLog &m_log;
    ScriptedStreams &m_scripted;
    StreamRegistry &m_streams;
};

} // namespace studyservice
