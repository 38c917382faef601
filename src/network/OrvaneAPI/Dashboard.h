#pragma once

// The student's day at a glance: what the home screen shows and the sidebar's badges count.

#include "model/DashboardRecord.h"
#include "network/Endpoint.h"

#include <qcoro/qcorotask.h>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint dashboard();

} // namespace Endpoints

QCoro::Task<Dashboard> dashboard();

} // namespace OrvaneAPI
