#pragma once

// The network layer's value types that QtTest tables of several tests carry (see
// TestMetaTypes.h for why each is declared once).

#include "common/TestMetaTypes.h"
#include "network/APIError.h"
#include "network/Endpoint.h"
#include "network/Session.h"

#include <optional>

Q_DECLARE_METATYPE(APIError)
Q_DECLARE_METATYPE(std::optional<APIError>)
Q_DECLARE_METATYPE(Endpoint)
Q_DECLARE_METATYPE(Session::Phase)
