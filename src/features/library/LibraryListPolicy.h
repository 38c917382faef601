#pragma once

#include "network/Loader.h"

// How the library's lists (deadlines, notebooks, resources) load: a list on show stays while it
// reloads, and the screens show no refresh under way; a failure replaces it with the failure;
// a cancelled load leaves the state as it was, so a "loading" stays until the next load.
inline LoaderPolicy libraryListPolicy()
{
    LoaderPolicy policy;
    policy.whileLoading = LoaderPolicy::WhileLoading::KeepShown;
    policy.onFailure = LoaderPolicy::OnFailure::ShowFailure;
    policy.onCancel = LoaderPolicy::OnCancel::KeepState;
    policy.quietRefresh = true;
    return policy;
}
